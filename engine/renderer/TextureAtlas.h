#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace engine {

class Texture2D;

// An array of quads sharing one texture, kept in a GL vertex buffer of the
// whole capacity and drawn as a prefix in one glDrawElements. The quads in
// use are always slots 0 to getTotalQuads() - 1. Sprite batches, atlas nodes
// and label glyph pages fill them. Main thread only (GL context).
class TextureAtlas : public Ref {
public:
    TextureAtlas();
    ~TextureAtlas() override;

    virtual std::string getDescription() const;

    // Retains the texture (null allowed) and makes the quad and index arrays
    // and the two GL buffers. False when memory runs out or the capacity is
    // negative.
    bool initWithTexture(Texture2D* texture, int32_t capacity);

    // Copies the quad into the slot; the quads in use grow to cover it. A
    // slot outside the capacity is refused with a log line.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, int32_t index);
    // Moves the quads from index on up by one and copies the quad into the
    // slot; a slot beyond the quads in use is filled as by updateQuad.
    // Refused with a log line when the atlas is full or the slot lies
    // outside the capacity.
    void insertQuad(const V3F_C4B_T2F_Quad* quad, int32_t index);
    // Moves the later quads down by one. A slot not in use is refused with a
    // log line.
    void removeQuadAtIndex(int32_t index);
    // No quad in use; the capacity stays.
    void removeAllQuads();

    // Keeps the first quads (the zeroed new slots follow them) and
    // re-specifies the GL buffers. A negative capacity is refused (false,
    // nothing changed); when memory runs out the atlas is left empty with
    // capacity 0 and the result is false.
    bool resizeCapacity(int32_t newCapacity);

    void drawQuads();
    // Uploads every quad in use when dirty and draws the first n (at most
    // the quads in use). The caller has set the program and the blending.
    void drawNumberOfQuads(int32_t n);

    int32_t getTotalQuads() const { return _totalQuads; }
    int32_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    // Retains the new texture and releases the old one.
    void setTexture(Texture2D* texture);
    // Writable: after changing quads directly, call setDirty(true).
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

protected:
    void setupIndices();
    void mapBuffers();
    void freeArrays();

    GLushort* _indices = nullptr;
    GLuint _buffersVBO[2] = {0, 0};
    // The buffers do not match the capacity yet (made at the next draw).
    bool _buffersStale = false;
    bool _dirty = false;
    int32_t _totalQuads = 0;
    int32_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

} // namespace engine
