#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Director;

// An active vertex attribute of a linked program.
struct VertexAttrib {
    GLuint index = 0; // its location
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// An active uniform of a linked program that is not one of the engine's own.
struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One compiled and linked GLSL program. Every shader gets the engine's
// preamble of built-in uniforms in front of its source; the engine's
// attribute names are bound to fixed locations before linking; the last value
// sent to each uniform location is kept so that unchanged values are not sent
// again. Main thread only (GL context thread).
class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    // Indices into the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Keys of the built-in programs in the program cache.
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
        "ShaderPositionTextureColorAlphaTest_NoMV";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
    static constexpr const char* SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
    static constexpr const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
    static constexpr const char* SHADER_NAME_UI_GRAY_SCALE = "ShaderUIGrayScale";
    static constexpr const char* SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
    static constexpr const char* SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
    static constexpr const char* SHADER_3D_POSITION = "Shader3DPosition";
    static constexpr const char* SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
    static constexpr const char* SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
    static constexpr const char* SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
    static constexpr const char* SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
    static constexpr const char* SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
    static constexpr const char* SHADER_3D_SKYBOX = "Shader3DSkybox";
    static constexpr const char* SHADER_3D_TERRAIN = "Shader3DTerrain";
    static constexpr const char* SHADER_CAMERA_CLEAR = "ShaderCameraClear";

    static constexpr const char* UNIFORM_NAME_AMBIENT_COLOR = "ENG_AmbientColor";
    static constexpr const char* UNIFORM_NAME_P_MATRIX = "ENG_PMatrix";
    static constexpr const char* UNIFORM_NAME_MV_MATRIX = "ENG_MVMatrix";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "ENG_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_NORMAL_MATRIX = "ENG_NormalMatrix";
    static constexpr const char* UNIFORM_NAME_TIME = "ENG_Time";
    static constexpr const char* UNIFORM_NAME_SIN_TIME = "ENG_SinTime";
    static constexpr const char* UNIFORM_NAME_COS_TIME = "ENG_CosTime";
    static constexpr const char* UNIFORM_NAME_RANDOM01 = "ENG_Random01";
    static constexpr const char* UNIFORM_NAME_SAMPLER0 = "ENG_Texture0";
    static constexpr const char* UNIFORM_NAME_SAMPLER1 = "ENG_Texture1";
    static constexpr const char* UNIFORM_NAME_SAMPLER2 = "ENG_Texture2";
    static constexpr const char* UNIFORM_NAME_SAMPLER3 = "ENG_Texture3";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "ENG_alpha_value";

    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
    static constexpr const char* ATTRIBUTE_NAME_NORMAL = "a_normal";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

    // The attribute name of a VERTEX_ATTRIB_* index; null outside the table.
    static const char* getAttributeName(int index);
    // The text every shader source is given after.
    static const char* getShaderPreamble();

    // Compiled and linked, autoreleased; null when a shader does not compile
    // or the program does not link (the compiler's or linker's log is logged).
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);

    GLProgram();
    ~GLProgram() override;

    virtual std::string getDescription() const;

    // Creates the program and compiles and attaches the shaders (a null source
    // is skipped). False when a shader does not compile.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // compileTimeDefines: "A;B=1" becomes "#define A\n#define B=1\n".
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& compileTimeDefines);
    // Binds the engine's attribute names, links, records the active attributes
    // and user uniforms and deletes the shaders. False when linking fails.
    bool link();
    // Finds the built-in uniforms, sets the flags and points the built-in
    // samplers at units 0 to 3.
    void updateUniforms();
    // Forgets the shaders, the built-in locations, the program name (the GL
    // object is kept) and the cached values, so the object can be built again.
    void reset();

    void use();

    GLuint getProgram() const { return _program; }
    GLint getUniformLocation(const char* name) const;
    GLint getUniformLocation(const std::string& name) const { return getUniformLocation(name.c_str()); }
    GLint getAttribLocation(const char* name) const;
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    // Location of a built-in uniform (UNIFORM_*), -1 when the program lacks it.
    GLint getBuiltInUniformLocation(int index) const;

    // True when the bytes differ from the ones last sent to the location (and
    // keeps them); false for a location below 0 or an unchanged value.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix, unsigned int count);

    // Sends the built-in uniforms the program uses: projection (top of the
    // director's stack), model-view, their product, the normal matrix, time
    // and random values.
    void setUniformsForBuiltins(const Mat4& modelView);

    bool usesTime() const { return _flags.usesTime; }
    bool usesNormal() const { return _flags.usesNormal; }
    bool usesMVP() const { return _flags.usesMVP; }
    bool usesMV() const { return _flags.usesMV; }
    bool usesP() const { return _flags.usesP; }
    bool usesRandom() const { return _flags.usesRandom; }

protected:
    bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defines);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void clearShaders();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX];

    struct Flags {
        unsigned usesTime : 1;
        unsigned usesNormal : 1;
        unsigned usesMVP : 1;
        unsigned usesMV : 1;
        unsigned usesP : 1;
        unsigned usesRandom : 1;
    } _flags{};

    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, std::vector<uint8_t>> _hashForUniforms;
    Director* _director = nullptr;
};

} // namespace engine
