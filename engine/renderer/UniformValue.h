#pragma once

#include "engine/math/Mat4.h"

#include <GL/glew.h>

#include <functional>

namespace engine {

class GLProgram;
struct Uniform;

// A value held for one user uniform of a program state, sent through the
// program's value cache when applied.
class UniformValue {
public:
    enum class Type {
        VALUE = 0,
        POINTER = 1,
        CALLBACK_FN = 2,
    };

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* program);

    void setFloat(float value);
    void setInt(int value);
    void setVec2(float x, float y);
    void setVec3(float x, float y, float z);
    void setVec4(float x, float y, float z, float w);
    void setMat4(const Mat4& value);
    // A sampler: the unit it reads and the texture bound there.
    void setTexture(GLuint textureId, GLuint textureUnit);
    // count elements (floats, vec2, vec3 or vec4 by the uniform's type) read
    // at each apply from memory the caller keeps alive.
    void setFloatv(const float* pointer, int count);
    void setCallback(std::function<void(GLProgram*, Uniform*)> callback);

    // Sends the value by the uniform's GL type; nothing without a uniform.
    void apply();

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    Type getType() const { return _type; }

private:
    Uniform* _uniform = nullptr;
    GLProgram* _program = nullptr;
    Type _type = Type::VALUE;

    union {
        float floatValue;
        int intValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            int size;
        } floatv;
    } _value{};
    std::function<void(GLProgram*, Uniform*)> _callback;
};

} // namespace engine
