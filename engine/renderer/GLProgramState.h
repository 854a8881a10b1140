#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/UniformValue.h"
#include "engine/renderer/VertexAttribValue.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;
class GLProgramStateCache;
class Node;

// A program together with values for its user uniforms and vertex
// attributes, applied in one call before drawing. One state exists per
// program (the program-state cache hands it out), shared by every node that
// draws with that program. A state holding any uniform record makes its quad
// commands unbatchable. Main thread only.
class GLProgramState : public Ref {
public:
    // The shared state of the program (made on first request).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    // The shared state of the program cached under key; null without one.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);

    ~GLProgramState() override;

    // One record per attribute and per user uniform of the program. False for
    // a null program.
    bool init(GLProgram* glprogram);

    // applyGLProgram, applyAttributes(true), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sends its built-in uniforms.
    void applyGLProgram(const Mat4& modelView);
    // Enables the attribute arrays of the enabled records (when asked) and
    // feeds them; nothing at all while no record is enabled.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    // The number of uniform records (one per user uniform of the program).
    size_t getUniformCount() const { return _uniforms.size(); }
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    // The record of a user uniform; null when the program has none of that name.
    UniformValue* getUniformValue(const std::string& name);

    // Each does nothing for a name that is not a user uniform of the program.
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);

    // The node that holds this state (not retained). The system defines no
    // automatic uniform bindings, so nothing more happens here.
    void setNodeBinding(Node* node);
    Node* getNodeBinding() const { return _nodeBinding; }

private:
    friend class GLProgramStateCache;

    GLProgramState() = default;

    // Points the records at the program's current uniform and attribute
    // records, once after init.
    void updateUniformsAndAttributes();

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    Node* _nodeBinding = nullptr;
};

} // namespace engine
