#pragma once

#include "engine/math/Mat4.h"

#include <cstdint>

namespace engine {

// A small record a drawable fills during the visit and hands to the renderer,
// which keeps only the pointer until the end of its render: the command and
// everything it points to must outlive the frame. Owners reuse their
// commands frame after frame.
class RenderCommand {
public:
    enum class Type : int32_t {
        NO_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        TRIANGLES_COMMAND = 7,
    };

    // Visit flag: the drawable is drawn as a 3D object.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand();

    // Sets the global order; with FLAGS_RENDER_AS_3D the command is 3D and
    // takes its depth from the visiting camera, otherwise it is 2D at depth 0.
    void init(float globalOrder, const Mat4& transform, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;
    // Owners may keep commands by value (in vectors, for instance).
    RenderCommand(const RenderCommand&) = default;
    RenderCommand& operator=(const RenderCommand&) = default;

    Type _type = Type::NO_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace engine
