/*
 * Holds the value of one user uniform in a union tagged by kind and sends it to GL on apply. The
 * setters overwrite the union and mark it as a direct value, a caller-kept float array or a
 * callback. apply picks its path by that mark, and for values and arrays it picks the GL call by
 * the uniform's declared type. The uniform and program pointers are borrowed, and apply does
 * nothing until both are set.
 */
#include "engine/renderer/UniformValue.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"

#include <cstring>

namespace engine {

UniformValue::UniformValue(Uniform* uniform, GLProgram* program)
    : _uniform(uniform)
    , _program(program)
{
}

void UniformValue::setFloat(float value)
{
    // Each setter writes its own member of the shared union, so a later setter overwrites bytes
    // that an earlier one wrote.
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setInt(int value)
{
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(float x, float y)
{
    _value.v2Value[0] = x;
    _value.v2Value[1] = y;
    _type = Type::VALUE;
}

void UniformValue::setVec3(float x, float y, float z)
{
    _value.v3Value[0] = x;
    _value.v3Value[1] = y;
    _value.v3Value[2] = z;
    _type = Type::VALUE;
}

void UniformValue::setVec4(float x, float y, float z, float w)
{
    _value.v4Value[0] = x;
    _value.v4Value[1] = y;
    _value.v4Value[2] = z;
    _value.v4Value[3] = w;
    _type = Type::VALUE;
}

void UniformValue::setMat4(const Mat4& value)
{
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setFloatv(const float* pointer, int count)
{
    // Only the pointer is kept; the floats are read again on every apply.
    _value.floatv.pointer = pointer;
    _value.floatv.size = count;
    _type = Type::POINTER;
}

void UniformValue::setCallback(std::function<void(GLProgram*, Uniform*)> callback)
{
    _callback = std::move(callback);
    _type = Type::CALLBACK_FN;
}

void UniformValue::apply()
{
    if (!_uniform || !_program)
        return;
    const GLint location = _uniform->location;

    // A callback does all the sending itself; an empty one sends nothing.
    if (_type == Type::CALLBACK_FN) {
        if (_callback)
            _callback(_program, _uniform);
        return;
    }

    if (_type == Type::POINTER) {
        const float* pointer = _value.floatv.pointer;
        const int count = _value.floatv.size;
        // A null array, or a count of 0 or less, sends nothing.
        if (!pointer || count <= 0)
            return;
        const auto elements = static_cast<unsigned int>(count);
        // Only float types have an array form here; an int, matrix or sampler uniform given an
        // array through setFloatv sends nothing.
        switch (_uniform->type) {
        case GL_FLOAT:
            _program->setUniformLocationWith1fv(location, pointer, elements);
            break;
        case GL_FLOAT_VEC2:
            _program->setUniformLocationWith2fv(location, pointer, elements);
            break;
        case GL_FLOAT_VEC3:
            _program->setUniformLocationWith3fv(location, pointer, elements);
            break;
        case GL_FLOAT_VEC4:
            _program->setUniformLocationWith4fv(location, pointer, elements);
            break;
        default:
            break;
        }
        return;
    }

    // The member read is chosen by the uniform's GL type, not by the setter that was called. For
    // example, setFloat on a vec4 uniform sends floatValue as x, and whatever the rest of the
    // union holds as y, z and w.
    switch (_uniform->type) {
    case GL_INT:
        _program->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _program->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _program->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _program->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                           _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _program->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    case GL_SAMPLER_2D:
        // The sampler uniform gets the unit number, and the texture is bound on that unit so the
        // shader reads it.
        _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        // A cube map uses the same unit, but with the cube-map target instead of 2D.
        GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    // Other types, such as booleans or mat3, send nothing.
    default:
        break;
    }
}

} // namespace engine
