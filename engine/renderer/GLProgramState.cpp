/*
 * Keeps, for one program, a record per user uniform and per vertex attribute, and sends them to GL
 * before a draw. init builds the records from the program's lists. The first apply, set or get
 * call then links each record to the program's current uniform or attribute entry and works out
 * the attribute enable mask. apply makes the program current, then enables and feeds attributes,
 * then sends uniform values.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"

namespace engine {

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Null when the program cache cannot be made or holds nothing under the name; no state is
    // created then.
    GLProgram* glprogram = cache ? cache->getGLProgram(glProgramName) : nullptr;
    if (!glprogram)
        return nullptr;
    return getOrCreateWithGLProgram(glprogram);
}

GLProgramState::~GLProgramState()
{
    _uniforms.clear();
    _attributes.clear();
    safeRelease(_glprogram);
}

bool GLProgramState::init(GLProgram* glprogram)
{
    if (!glprogram)
        return false;

    setRetained(_glprogram, glprogram);

    for (auto& entry : _glprogram->getVertexAttribs())
        _attributes[entry.first] = VertexAttribValue(_glprogram->getVertexAttrib(entry.first));

    for (auto& entry : _glprogram->getUserUniforms()) {
        Uniform* uniform = _glprogram->getUniform(entry.first);
        // Uniform records are keyed by GL location and found from names through _uniformsByName,
        // so each setter costs two lookups.
        _uniforms[uniform->location] = UniformValue(uniform, _glprogram);
        _uniformsByName[entry.first] = uniform->location;
    }
    return true;
}

void GLProgramState::updateUniformsAndAttributes()
{
    // The flag is cleared at the end and these methods never set it again, so the linking happens
    // once per state.
    if (!_uniformAttributeValueDirty)
        return;

    for (auto& entry : _uniformsByName) {
        auto it = _uniforms.find(entry.second);
        if (it == _uniforms.end())
            it = _uniforms.emplace(entry.second, UniformValue(nullptr, _glprogram)).first;
        it->second.setUniform(_glprogram->getUniform(entry.first));
    }

    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attribute = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attribute);
        // Only enabled records with an index below 32 fit the mask; enabled records at indices 0
        // and 2 give 0b101, that is 5.
        if (attribute && entry.second.isEnabled() && attribute->index < 32)
            _vertexAttribsFlags |= 1u << attribute->index;
    }

    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    // The program is made current before uniforms are sent, since GL uniform calls act on the
    // program in use.
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    if (_vertexAttribsFlags == 0)
        return;
    // With false the enable state of the arrays is left as it is and only the record values are
    // fed.
    if (applyAttribFlags)
        GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes)
        entry.second.apply();
}

void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms)
        entry.second.apply();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    updateUniformsAndAttributes();
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end())
        return nullptr;
    auto it = _uniforms.find(byName->second);
    if (it == _uniforms.end())
        it = _uniforms.emplace(byName->second, UniformValue(_glprogram->getUniform(name), _glprogram)).first;
    return &it->second;
}

void GLProgramState::setUniformInt(const std::string& uniformName, int value)
{
    // A name that is not a user uniform gives null, so the value is dropped without any report.
    if (UniformValue* record = getUniformValue(uniformName))
        record->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value)
{
    if (UniformValue* record = getUniformValue(uniformName))
        record->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value)
{
    if (UniformValue* record = getUniformValue(uniformName))
        record->setVec2(value.x, value.y);
}

void GLProgramState::setUniformVec3(const std::string& uniformName, const Vec3& value)
{
    if (UniformValue* record = getUniformValue(uniformName))
        record->setVec3(value.x, value.y, value.z);
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value)
{
    if (UniformValue* record = getUniformValue(uniformName))
        record->setVec4(value.x, value.y, value.z, value.w);
}

void GLProgramState::setUniformMat4(const std::string& uniformName, const Mat4& value)
{
    if (UniformValue* record = getUniformValue(uniformName))
        record->setMat4(value);
}

void GLProgramState::setNodeBinding(Node* node)
{
    _nodeBinding = node;
}

} // namespace engine
