/*
 * Keeps a fixed-capacity array of textured quads in malloc'd memory beside a matching index array,
 * and draws a leading run of it from two GL buffers. initWithTexture and resizeCapacity size both
 * arrays and fill the indices, but only mark the GL buffers stale; mapBuffers makes or
 * re-specifies them at the next draw. updateQuad, insertQuad and removeQuadAtIndex change only the
 * CPU copy and set _dirty. drawNumberOfQuads then uploads the quads in use and issues one indexed
 * draw. Drawing needs the GL context of the main thread.
 */
#include "engine/renderer/TextureAtlas.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadLayout.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

// One quad is four vertices. Its two triangles take six 16-bit indices, so one quad's indices take
// 12 bytes.
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kAtlasIndicesPerQuad = 6;
constexpr size_t kIndexBytesPerQuad = kAtlasIndicesPerQuad * sizeof(GLushort);

} // namespace

TextureAtlas::TextureAtlas() = default;

// The GL buffers exist only once the atlas has been drawn, so they are deleted only when either
// name is non-zero.
TextureAtlas::~TextureAtlas()
{
    freeArrays();
    if (_buffersVBO[0] || _buffersVBO[1])
        glcall::deleteBuffers(2, _buffersVBO);
    safeRelease(_texture);
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

// Nulling the pointers lets freeArrays run again, as the destructor does after a failed init,
// without a second free.
void TextureAtlas::freeArrays()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int32_t capacity)
{
    // A capacity of zero passes. The allocation check below then ignores what malloc(0) returns.
    if (capacity < 0) {
        log("TextureAtlas: a capacity of %d quads is refused", static_cast<int>(capacity));
        return false;
    }

    // A second initialisation starts over.
    freeArrays();
    // Zeroing the names makes mapBuffers generate fresh buffers for the new capacity.
    if (_buffersVBO[0] || _buffersVBO[1]) {
        glcall::deleteBuffers(2, _buffersVBO);
        _buffersVBO[0] = _buffersVBO[1] = 0;
    }

    _capacity = capacity;
    _totalQuads = 0;
    setTexture(texture);

    const auto count = static_cast<size_t>(capacity);
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(kQuadBytes * count));
    _indices = static_cast<GLushort*>(std::malloc(kIndexBytesPerQuad * count));
    // When either allocation fails, both are freed and the texture retained just above is
    // released, leaving an empty atlas.
    if (capacity > 0 && (!_quads || !_indices)) {
        freeArrays();
        _capacity = 0;
        safeRelease(_texture);
        return false;
    }

    if (capacity > 0) {
        // Zeroed slots hold all-zero vertices, so a slot drawn before it is written shows nothing.
        std::memset(static_cast<void*>(_quads), 0, kQuadBytes * count);
        std::memset(_indices, 0, kIndexBytesPerQuad * count);
    }
    setupIndices();
    // The GL buffers wait for the first draw: many atlases (a text's glyph
    // pages, hidden list rows) are never drawn.
    _buffersStale = true;
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    if (texture == _texture)
        return;
    setRetained(_texture, texture);
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, _capacity);
}

// Both buffers are sized for the whole capacity, not just the quads in use. The quad buffer is
// DYNAMIC because every dirty draw rewrites it. The index buffer is STATIC because it changes only
// with the capacity.
void TextureAtlas::mapBuffers()
{
    if (!_buffersVBO[0] || !_buffersVBO[1])
        glcall::genBuffers(2, _buffersVBO);
    const auto count = static_cast<GLsizeiptr>(_capacity);
    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glcall::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes) * count, _quads, GL_DYNAMIC_DRAW);
    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);

    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glcall::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kIndexBytesPerQuad) * count, _indices,
                       GL_STATIC_DRAW);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _buffersStale = false;
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, int32_t index)
{
    // The limit is the capacity, not the quads in use, so a slot past the end can be written.
    if (!quad || index < 0 || index >= _capacity) {
        log("TextureAtlas: no slot %d to update (capacity %d)", static_cast<int>(index), static_cast<int>(_capacity));
        return;
    }
    _quads[index] = *quad;
    // For example, with 3 quads in use, updating slot 5 makes 6 in use. Slots 3 and 4 keep
    // whatever they held before: zeros or an earlier quad.
    if (index + 1 > _totalQuads)
        _totalQuads = index + 1;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, int32_t index)
{
    // The atlas must not be full, because the shift needs the free slot at _totalQuads.
    if (!quad || index < 0 || index >= _capacity || _totalQuads >= _capacity) {
        log("TextureAtlas: cannot insert a quad at %d (%d of %d quads in use)", static_cast<int>(index),
            static_cast<int>(_totalQuads), static_cast<int>(_capacity));
        return;
    }
    // Beyond the quads in use nothing moves: the quads in use grow to cover
    // the slot, as with updateQuad.
    if (index >= _totalQuads) {
        _quads[index] = *quad;
        _totalQuads = index + 1;
        _dirty = true;
        return;
    }
    // For example, with 4 quads in use, inserting at 1 moves slots 1 to 3 up to 2 to 4 and makes 5
    // in use. memmove is used because the ranges overlap.
    std::memmove(static_cast<void*>(_quads + index + 1), _quads + index,
                 kQuadBytes * static_cast<size_t>(_totalQuads - index));
    _quads[index] = *quad;
    ++_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(int32_t index)
{
    if (index < 0 || index >= _totalQuads) {
        log("TextureAtlas: no quad %d to remove (%d in use)", static_cast<int>(index), static_cast<int>(_totalQuads));
        return;
    }
    // For example, with 5 in use, removing slot 1 moves the 3 quads at 2 to 4 down by one.
    const int32_t moved = _totalQuads - index - 1;
    if (moved > 0)
        std::memmove(static_cast<void*>(_quads + index), _quads + index + 1, kQuadBytes * static_cast<size_t>(moved));
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeAllQuads()
{
    // Only the count is reset. The quads stay in memory and _dirty is left as it is.
    _totalQuads = 0;
}

bool TextureAtlas::resizeCapacity(int32_t newCapacity)
{
    if (newCapacity < 0) {
        log("TextureAtlas: a capacity of %d quads is refused", static_cast<int>(newCapacity));
        return false;
    }
    if (newCapacity == _capacity)
        return true;

    const int32_t oldCapacity = _capacity;
    _capacity = newCapacity;
    // Shrinking below the quads in use drops the tail: 10 in use resized to 6 leaves 6.
    if (_totalQuads > newCapacity)
        _totalQuads = newCapacity;

    const auto count = static_cast<size_t>(newCapacity);
    // realloc(p, 0) may free p and return null: an empty atlas holds no arrays.
    V3F_C4B_T2F_Quad* quads = nullptr;
    GLushort* indices = nullptr;
    bool ok = true;
    if (count == 0) {
        freeArrays();
    } else {
        quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, kQuadBytes * count));
        // A failed realloc leaves the old block valid, so the member keeps pointing at it and
        // freeArrays can free it.
        if (quads)
            _quads = quads;
        indices = static_cast<GLushort*>(std::realloc(_indices, kIndexBytesPerQuad * count));
        if (indices)
            _indices = indices;
        ok = quads && indices;
        // Only the new slots are zeroed; the index array is refilled in full by setupIndices
        // below.
        if (ok && newCapacity > oldCapacity)
            std::memset(static_cast<void*>(_quads + oldCapacity), 0,
                        kQuadBytes * static_cast<size_t>(newCapacity - oldCapacity));
    }

    if (!ok) {
        freeArrays();
        _totalQuads = 0;
        _capacity = 0;
        log("TextureAtlas: out of memory for %d quads; the atlas is empty", static_cast<int>(newCapacity));
        return false;
    }

    setupIndices();
    _buffersStale = true;
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads);
}

void TextureAtlas::drawNumberOfQuads(int32_t n)
{
    // More than the quads in use would draw stale or unspecified slots.
    if (n > _totalQuads)
        n = _totalQuads;
    if (n <= 0)
        return;

    // Without a texture, name 0 is bound, which unbinds any 2D texture.
    GL::bindTexture2D(_texture ? _texture->getName() : 0);

    if (_buffersStale)
        mapBuffers();
    glcall::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (_dirty) {
        // Only the quads in use are uploaded, not the whole capacity.
        glcall::bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes) * _totalQuads, _quads);
        _dirty = false;
    }

    setQuadVertexAttribPointers();

    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // The null offset makes the draw read indices from the start of the bound element buffer: n
    // quads take n * 6 indices.
    glcall::drawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);

    glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
    glcall::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (Director* director = Director::getInstanceIfExists()) {
        Renderer* renderer = director->getRenderer();
        renderer->addDrawnBatches(1);
        // Statistics count one batch and six vertices per quad, for example 60 for 10 quads,
        // though each quad has four distinct vertices.
        renderer->addDrawnVertices(n * 6);
    }
}

} // namespace engine
