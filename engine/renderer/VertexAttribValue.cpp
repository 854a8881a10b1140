/*
 * Records how one vertex attribute is fed, either as glVertexAttribPointer arguments or as a
 * callback, and replays that choice in apply. setPointer and setCallback each pick the mode and
 * enable the record; apply does nothing before either has run.
 */
#include "engine/renderer/VertexAttribValue.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib)
    : _vertexAttrib(vertexAttrib)
{
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer)
{
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    // Clearing the flag makes apply use these arguments even if a callback was set earlier; that
    // callback is kept but ignored.
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(std::function<void(VertexAttrib*)> callback)
{
    _callback = std::move(callback);
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply()
{
    if (!_vertexAttrib || !_enabled)
        return;
    if (_useCallback) {
        if (_callback)
            _callback(_vertexAttrib);
        return;
    }
    glcall::vertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized,
                                _pointer.stride, _pointer.pointer);
}

} // namespace engine
