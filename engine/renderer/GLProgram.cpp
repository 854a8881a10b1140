/*
 * Builds GLSL programs from source and keeps what is needed to feed them. initWithByteArrays
 * creates the program and compiles each shader with the preamble and defines in front. link binds
 * the fixed attribute locations, links, records active attributes and user uniforms, and deletes
 * the shaders. updateUniforms then looks up the built-in locations and sets the flags that
 * setUniformsForBuiltins checks on each draw. Every setter goes through updateUniformLocation,
 * which keeps the last bytes sent per location and skips the GL call when they match.
 */
#include "engine/renderer/GLProgram.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Declares the engine's built-in uniforms for every shader; given to GL in
// front of each source.
constexpr const char* kShaderPreamble =
    "uniform mat4 ENG_PMatrix;\n"
    "uniform mat4 ENG_MVMatrix;\n"
    "uniform mat4 ENG_MVPMatrix;\n"
    "uniform mat3 ENG_NormalMatrix;\n"
    "uniform vec4 ENG_Time;\n"
    "uniform vec4 ENG_SinTime;\n"
    "uniform vec4 ENG_CosTime;\n"
    "uniform vec4 ENG_Random01;\n"
    "uniform sampler2D ENG_Texture0;\n"
    "uniform sampler2D ENG_Texture1;\n"
    "uniform sampler2D ENG_Texture2;\n"
    "uniform sampler2D ENG_Texture3;\n"
    "//ENG INCLUDES END\n\n";

// Ordered like the VERTEX_ATTRIB_* enum, so an enum value indexes its name.
constexpr const char* kAttributeNames[GLProgram::VERTEX_ATTRIB_MAX] = {
    GLProgram::ATTRIBUTE_NAME_POSITION,     GLProgram::ATTRIBUTE_NAME_COLOR,
    GLProgram::ATTRIBUTE_NAME_TEX_COORD,    GLProgram::ATTRIBUTE_NAME_TEX_COORD1,
    GLProgram::ATTRIBUTE_NAME_TEX_COORD2,   GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
    GLProgram::ATTRIBUTE_NAME_NORMAL,       GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT,
    GLProgram::ATTRIBUTE_NAME_BLEND_INDEX,
};

// Bound to locations 0 to 6 before linking; the blend weight and index are
// left to GL.
constexpr int kBoundAttributeCount = GLProgram::VERTEX_ATTRIB_NORMAL + 1;

// Ordered like the UNIFORM_* enum; updateUniforms looks each one up by its index.
constexpr const char* kBuiltInUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR, GLProgram::UNIFORM_NAME_P_MATRIX,
    GLProgram::UNIFORM_NAME_MV_MATRIX,     GLProgram::UNIFORM_NAME_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_NORMAL_MATRIX, GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,      GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,      GLProgram::UNIFORM_NAME_SAMPLER0,
    GLProgram::UNIFORM_NAME_SAMPLER1,      GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

// Uniforms whose names begin with this are kept out of the user uniforms.
constexpr const char* kEngineUniformPrefix = "ENG_";

// The length GL reports counts the terminating null; the string is cut to the count actually
// written, or emptied when none was.
std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glcall::getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glcall::getShaderInfoLog(shader, length, &written, text.data());
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glcall::getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glcall::getProgramInfoLog(program, length, &written, text.data());
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

// Scanning resumes after the inserted text, so text in the replacement is not replaced again: ";"
// to "\n#define " turns "A;B" into "A\n#define B".
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

} // namespace

const char* GLProgram::getAttributeName(int index)
{
    if (index < 0 || index >= VERTEX_ATTRIB_MAX)
        return nullptr;
    return kAttributeNames[index];
}

const char* GLProgram::getShaderPreamble()
{
    return kShaderPreamble;
}

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    auto* program = new GLProgram;
    // Short-circuits, so link is skipped when compilation fails; a failed object is deleted
    // outright, not released.
    if (!program->initWithByteArrays(vertexSource, fragmentSource) || !program->link()) {
        delete program;
        return nullptr;
    }
    // Runs only after a successful link, because the built-in locations are looked up in the
    // linked program.
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram()
    : _director(Director::getInstance())
{
    // -1 is GL's location for a missing uniform, so every built-in counts as absent until
    // updateUniforms runs.
    for (GLint& location : _builtInUniforms)
        location = -1;
}

GLProgram::~GLProgram()
{
    // Deletes any shader still held, as after a compile failure or when link never ran.
    clearShaders();
    if (_program)
        GL::deleteProgram(_program);
}

std::string GLProgram::getDescription() const
{
    return StringUtils::format("<GLProgram = %08lX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                               static_cast<int>(_program), static_cast<int>(_vertShader),
                               static_cast<int>(_fragShader));
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    return initWithByteArrays(vertexSource, fragmentSource, std::string());
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& compileTimeDefines)
{
    // The program object exists from here even if a shader later fails; the destructor deletes it.
    _program = glcall::createProgram();

    // With no defines this stays empty and still goes to GL as an empty middle source.
    std::string defines;
    if (!compileTimeDefines.empty())
        defines = "#define " + replaceAll(compileTimeDefines, ";", "\n#define ") + "\n";

    // Zeroed first so that a null source leaves no stale shader to attach.
    _vertShader = 0;
    _fragShader = 0;

    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource, defines))
        return false;
    if (fragmentSource && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource, defines))
        return false;

    if (_vertShader)
        glcall::attachShader(_program, _vertShader);
    if (_fragShader)
        glcall::attachShader(_program, _fragShader);

    // Cached values belong to any earlier program, so they are dropped before one can be skipped
    // wrongly.
    _hashForUniforms.clear();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defines)
{
    *shader = glcall::createShader(type);
    // GL joins the three strings in this order; null lengths mean each is read up to its
    // terminating null.
    const GLchar* sources[] = {kShaderPreamble, defines.c_str(), source};
    glcall::shaderSource(*shader, 3, sources, nullptr);
    glcall::compileShader(*shader);

    GLint status = 0;
    glcall::getShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        // The shader object stays for the destructor.
        const std::string message = shaderInfoLog(*shader);
        log("GLProgram: the %s shader does not compile: %s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", message.c_str());
        return false;
    }
    // Reached only with a nonzero status; true only when it equals GL_TRUE.
    return status == GL_TRUE;
}

void GLProgram::bindPredefinedVertexAttribs()
{
    // Bindings take effect at the next link, which is why this runs just before linking; names
    // absent from the shaders are accepted by GL and have no effect.
    for (int i = 0; i < kBoundAttributeCount; ++i)
        glcall::bindAttribLocation(_program, static_cast<GLuint>(i), kAttributeNames[i]);
}

bool GLProgram::link()
{
    // Nothing to link until initWithByteArrays has created the program.
    if (!_program)
        return false;

    bindPredefinedVertexAttribs();
    glcall::linkProgram(_program);

    GLint status = 0;
    glcall::getProgramiv(_program, GL_LINK_STATUS, &status);
    if (!status) {
        const std::string message = programInfoLog(_program);
        log("GLProgram: the program does not link: %s", message.c_str());
        // Shaders are deleted whichever way linking goes; the program object is kept.
        clearShaders();
        return false;
    }

    // Active attributes and uniforms can be queried only once the program has linked.
    parseVertexAttribs();
    parseUniforms();
    clearShaders();
    return true;
}

void GLProgram::clearShaders()
{
    if (_vertShader)
        glcall::deleteShader(_vertShader);
    if (_fragShader)
        glcall::deleteShader(_fragShader);
    _vertShader = 0;
    _fragShader = 0;
}

void GLProgram::parseVertexAttribs()
{
    GLint activeAttributes = 0;
    glcall::getProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0)
        return;
    GLint maxLength = 0;
    glcall::getProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0)
        return;

    // One byte past GL's maximum is reserved so the name always ends in a null.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute;
        GLsizei length = 0;
        glcall::getActiveAttrib(_program, static_cast<GLuint>(i), maxLength, &length, &attribute.size,
                                &attribute.type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        attribute.name = name.data();
        // The location is asked for by name rather than taken from the loop index, because an
        // active index is not a location.
        attribute.index = static_cast<GLuint>(glcall::getAttribLocation(_program, name.data()));
        // A repeated name overwrites the earlier record.
        _vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms()
{
    GLint activeUniforms = 0;
    glcall::getProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0)
        return;
    GLint maxLength = 0;
    glcall::getProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0)
        return;

    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        glcall::getActiveUniform(_program, static_cast<GLuint>(i), maxLength, &length, &uniform.size,
                                 &uniform.type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        std::string uniformName = name.data();
        // Engine uniforms are skipped here; updateUniforms finds them by name instead.
        if (uniformName.compare(0, std::strlen(kEngineUniformPrefix), kEngineUniformPrefix) == 0)
            continue;

        // An array comes back as "name[0]"; it is kept under its bare name.
        if (maxLength > 3) {
            const size_t bracket = uniformName.rfind('[');
            if (bracket != std::string::npos)
                uniformName.resize(bracket);
        }
        uniform.name = uniformName;
        uniform.location = glcall::getUniformLocation(_program, uniformName.c_str());
        // Reads and so clears the GL error flag, so a failed lookup is not reported against a
        // later call.
        glcall::getError();
        // Assigned in place: program states point at these records, and a
        // rebuild under the same object must keep them valid.
        _userUniforms[uniform.name] = uniform;
    }
}

void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = glcall::getUniformLocation(_program, kBuiltInUniformNames[i]);

    // A flag is set only when the linked program has that uniform; one the compiler dropped as
    // unused also reads -1.
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // Any one of the three time uniforms makes setUniformsForBuiltins update all three.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1
        || _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the current program, so this one must be in use before the samplers
    // are set.
    use();

    // Sampler n goes to texture unit n, so ENG_Texture2 gets unit 2; through the value cache, a
    // repeat call sends nothing.
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1)
            setUniformLocationWith1i(location, unit);
    }
}

void GLProgram::reset()
{
    // _userUniforms and _vertexAttribs are left alone, so records that other objects point at
    // survive a rebuild.
    _vertShader = 0;
    _fragShader = 0;
    for (GLint& location : _builtInUniforms)
        location = -1;
    _program = 0;
    _hashForUniforms.clear();
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

GLint GLProgram::getUniformLocation(const char* name) const
{
    return glcall::getUniformLocation(_program, name);
}

GLint GLProgram::getAttribLocation(const char* name) const
{
    return glcall::getAttribLocation(_program, name);
}

Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = _userUniforms.find(name);
    // The pointer stays valid until that entry is erased; parseUniforms reassigns entries in place
    // rather than erasing them.
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

GLint GLProgram::getBuiltInUniformLocation(int index) const
{
    // An index outside the enum reads as an absent uniform.
    if (index < 0 || index >= UNIFORM_MAX)
        return -1;
    return _builtInUniforms[index];
}

bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes)
{
    // -1, the location of a missing uniform, is never cached or sent.
    if (location < 0)
        return false;

    const auto* begin = static_cast<const uint8_t*>(data);
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        // The first value at a location is always stored and reported as changed.
        _hashForUniforms.emplace(location, std::vector<uint8_t>(begin, begin + bytes));
        return true;
    }

    std::vector<uint8_t>& stored = it->second;
    // Only the first bytes are compared: with 16 bytes stored, a new 8-byte value equal to the
    // first 8 returns false.
    if (stored.size() >= bytes && std::memcmp(stored.data(), data, bytes) == 0)
        return false;
    // The store only grows; bytes beyond a shorter write keep their old contents.
    if (stored.size() < bytes)
        stored.resize(bytes);
    std::memcpy(stored.data(), data, bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glcall::uniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glcall::uniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glcall::uniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glcall::uniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glcall::uniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count)
{
    // The vector forms cache count times the element size: 4 bytes per float, so one 4 x 4 matrix
    // is 64 bytes.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * count))
        glcall::uniform1fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * count))
        glcall::uniform2fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * count))
        glcall::uniform3fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count))
        glcall::uniform4fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix, unsigned int count)
{
    if (updateUniformLocation(location, matrix, sizeof(GLfloat) * 9 * count))
        glcall::uniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrix);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix, unsigned int count)
{
    if (updateUniformLocation(location, matrix, sizeof(GLfloat) * 16 * count))
        glcall::uniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrix);
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    // Read on every call, so it follows whatever is on top of the director's projection stack at
    // draw time.
    const Mat4& projection = _director->getMatrix(Director::MatrixStackType::PROJECTION);

    if (_flags.usesP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);

    if (_flags.usesMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);

    if (_flags.usesMVP) {
        // Projection on the left, so a vertex is transformed by the model-view first.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }

    if (_flags.usesNormal) {
        // Entries 12 to 14 are zeroed, and the inverse transpose is taken; entries 0 to 2, 4 to 6
        // and 8 to 10 are then copied out as the 3 x 3 normal matrix.
        Mat4 normal = modelView;
        normal.m[12] = 0.0f;
        normal.m[13] = 0.0f;
        normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        const GLfloat normalMatrix[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                                         normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }

    if (_flags.usesTime) {
        // Time counts frames times the interval, not wall clock: 120 frames at 1/60 s gives 2, so
        // ENG_Time is (0.2, 2, 4, 8) and ENG_SinTime ends in sin(2).
        const float time = static_cast<float>(_director->getTotalFrames()) * _director->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2.0f, time * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }

    if (_flags.usesRandom) {
        // Divided by the generator's own maximum so the values stay in [0, 1].
        const float max = static_cast<float>(RAND_MAX);
        // Four fresh rand() draws on each call, so the value cache rarely suppresses this send.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], static_cast<float>(std::rand()) / max,
                                 static_cast<float>(std::rand()) / max, static_cast<float>(std::rand()) / max,
                                 static_cast<float>(std::rand()) / max);
    }
}

} // namespace engine
