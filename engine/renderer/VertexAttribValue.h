#pragma once

#include <GL/glew.h>

#include <functional>

namespace engine {

struct VertexAttrib;

// How a program state feeds one vertex attribute: an array pointer for
// glVertexAttribPointer, or a callback that sets the attribute itself.
class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);

    // Both enable the attribute.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
    void setCallback(std::function<void(VertexAttrib*)> callback);

    // Nothing for a record without an attribute.
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;

    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    } _pointer;
    std::function<void(VertexAttrib*)> _callback;
};

} // namespace engine
