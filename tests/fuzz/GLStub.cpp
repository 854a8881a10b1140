/*
 * Fakes a GL driver in two layers: the GL 1.1 functions are defined here under their C names, and
 * the later functions are plain functions that installGLStub stores in GLEW's entry pointers.
 * Every upload, buffer, uniform and shader-source call passes the caller's pointer and the byte
 * count GL would take to readBytes. Read-back calls zero the caller's buffer, and queries write
 * fixed answers. Two pieces of state are shared across all calls: the unpack alignment, set by
 * glPixelStorei and used to size texture uploads, and one name counter used by every Gen and
 * Create call.
 */
#include "tests/fuzz/GLStub.h"

#include <GL/glew.h>

#include <cstring>

// Stands in for the GL driver in the fuzz targets: nothing is drawn, but
// every upload reads each byte GL would read from the caller's memory, so
// a buffer shorter than the size it is declared with shows under
// AddressSanitizer. Queries answer as a capable desktop driver would.

namespace {

// Starts at 4, GL's default unpack alignment. Only glPixelStorei changes it, with any value it is
// given. imageBytes treats zero or a negative value as 1, and the integer, float and boolean
// queries report it back.
GLint g_unpackAlignment = 4;
// One counter for textures, buffers, framebuffers, renderbuffers, vertex arrays, shaders and
// programs. Names start at 1, so 0 is never handed out, and since deletes do nothing a name is
// never reused.
GLuint g_lastName = 0;
// Volatile, so the compiler must keep the loads that feed it; otherwise the whole read loop could
// be dropped and nothing would reach AddressSanitizer.
volatile unsigned char g_sink = 0;

void readBytes(const void* data, size_t size)
{
    // A null pointer reads nothing, as when GL is asked to allocate storage without data.
    if (!data)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned char sum = 0;
    // Folds every byte into one value and stores it in the volatile sink, so each byte load has an
    // effect the optimiser cannot remove.
    for (size_t i = 0; i < size; ++i)
        sum ^= bytes[i];
    g_sink = g_sink ^ sum;
}

size_t bytesPerPixel(GLenum format, GLenum type)
{
    // The three packed 16-bit types are two bytes per pixel whatever the format. Otherwise the
    // size is the format's component count at one byte per component.
    if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5)
        return 2;
    switch (format) {
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    // GL_ALPHA, GL_LUMINANCE and any format not listed count as one byte.
    default:
        return 1;
    }
}

// What an image of these pixels takes in client memory: rows padded to the
// unpack alignment, the last row unpadded.
size_t imageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, GLint alignment)
{
    // A zero or negative dimension reads or writes nothing.
    if (width <= 0 || height <= 0)
        return 0;
    const size_t row = static_cast<size_t>(width) * bytesPerPixel(format, type);
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 1;
    // Rounds the row up to a multiple of the alignment. For example, width 5 in GL_RGB gives a
    // 15-byte row and a stride of 16 at alignment 4.
    const size_t stride = (row + align - 1) / align * align;
    // Only the rows before the last are padded, so 5×3 GL_RGB at alignment 4 takes 16·2 + 15 = 47
    // bytes.
    return stride * static_cast<size_t>(height - 1) + row;
}

void readPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    readBytes(pixels, imageBytes(width, height, format, type, g_unpackAlignment));
}

// Zeroes the exact span read-back would fill, so the caller sees defined bytes and a buffer that
// is too short shows as an overflowing write. The span uses alignment 4, because glPixelStorei
// stores only the unpack alignment.
void writePixels(GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    // Read-back uses a pack alignment of 4 unless told otherwise.
    if (pixels)
        std::memset(pixels, 0, imageBytes(width, height, format, type, 4));
}

// Reads count × perItem values of T. For example, glUniformMatrix4fv with count 2 reads 2·16·4 =
// 128 bytes; a zero or negative count reads nothing.
template <typename T>
void readValues(const T* values, GLsizei count, size_t perItem)
{
    if (count > 0)
        readBytes(values, static_cast<size_t>(count) * perItem * sizeof(T));
}

// strlen already walks up to the terminator; readBytes then reads the characters before it. A null
// string reads nothing.
void readText(const GLchar* text)
{
    if (text)
        readBytes(text, std::strlen(text));
}

// For each source string, a non-negative entry in lengths gives its exact byte count. When lengths
// is null or the entry is negative, the string is read up to its terminator.
void readSources(GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    for (GLsizei i = 0; i < count; ++i) {
        if (lengths && lengths[i] >= 0)
            readBytes(strings[i], static_cast<size_t>(lengths[i]));
        else
            readText(strings[i]);
    }
}

// Reports an empty result. A bufSize of zero or less leaves text untouched, and a null length
// pointer is skipped.
void emptyText(GLsizei bufSize, GLsizei* length, GLchar* text)
{
    if (length)
        *length = 0;
    if (text && bufSize > 0)
        text[0] = 0;
}

// Pre-increment, so the first name is 1.
GLuint nextName()
{
    return ++g_lastName;
}

// A zero or negative n writes no names.
void makeNames(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
        names[i] = nextName();
}

// Returns static literals, so the pointer stays valid for the life of the process. Any name not
// listed answers with an empty string.
const GLubyte* stringFor(GLenum name)
{
    const char* text = "";
    switch (name) {
    case GL_VENDOR:
        text = "Korvant";
        break;
    case GL_RENDERER:
        text = "GL stub";
        break;
    case GL_VERSION:
        text = "3.0 stub";
        break;
    case GL_SHADING_LANGUAGE_VERSION:
        text = "1.30";
        break;
    case GL_EXTENSIONS:
        // Every compressed format, so that compressed levels reach the upload.
        text = "GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture GL_IMG_texture_compression_pvrtc "
               "GL_OES_compressed_ETC1_RGB8_texture GL_IMG_texture_format_BGRA888 GL_ARB_vertex_array_object";
        break;
    default:
        break;
    }
    return reinterpret_cast<const GLubyte*>(text);
}

// How many values a query writes.
size_t valuesOf(GLenum pname)
{
    switch (pname) {
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_BLEND_COLOR:
        return 4;
    case GL_DEPTH_RANGE:
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
        return 2;
    default:
        return 1;
    }
}

template <typename T>
void answer(GLenum pname, T* data)
{
    // Zero unless the query is one of those listed below. For example, GL_VIEWPORT writes four
    // zeros and GL_MAX_TEXTURE_SIZE writes 16384 once.
    T value = 0;
    switch (pname) {
    case GL_MAX_TEXTURE_SIZE:
        value = static_cast<T>(16384);
        break;
    case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS:
    case GL_MAX_VERTEX_ATTRIBS:
    case GL_MAX_TEXTURE_IMAGE_UNITS:
        value = 16;
        break;
    // Reports the alignment last set through glPixelStorei, or 4 if it was never set.
    case GL_UNPACK_ALIGNMENT:
        value = static_cast<T>(g_unpackAlignment);
        break;
    default:
        break;
    }
    const size_t count = valuesOf(pname);
    for (size_t i = 0; i < count; ++i)
        data[i] = value;
}

// One instantiation of answer per element type, for glGetIntegerv, glGetFloatv and glGetBooleanv.
void answerIntegers(GLenum pname, GLint* data) { answer(pname, data); }
void answerFloats(GLenum pname, GLfloat* data) { answer(pname, data); }
void answerBooleans(GLenum pname, GLboolean* data) { answer(pname, data); }

} // namespace

// GL 1.1 entry points: the executable's own definitions take the place of
// the driver library's.
extern "C" void glBindTexture(GLenum target, GLuint texture) {}
extern "C" void glBlendFunc(GLenum sfactor, GLenum dfactor) {}
extern "C" void glClear(GLbitfield mask) {}
extern "C" void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {}
extern "C" void glClearDepth(GLdouble depth) {}
extern "C" void glClearStencil(GLint s) {}
extern "C" void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {}
extern "C" void glCullFace(GLenum mode) {}
extern "C" void glDeleteTextures(GLsizei n, const GLuint* textures) {}
extern "C" void glDepthFunc(GLenum func) {}
extern "C" void glDepthMask(GLboolean flag) {}
extern "C" void glDisable(GLenum cap) {}
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {}
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {}
extern "C" void glEnable(GLenum cap) {}
extern "C" void glFinish() {}
extern "C" void glFlush() {}
extern "C" void glFrontFace(GLenum mode) {}
// Draws from the same counter as every other kind of object, so texture names are unique only
// within this process.
extern "C" void glGenTextures(GLsizei n, GLuint* textures) { makeNames(n, textures); }
extern "C" void glGetBooleanv(GLenum pname, GLboolean* data) { answerBooleans(pname, data); }
// No error is ever reported, so any error check after a call passes.
extern "C" GLenum glGetError() { return GL_NO_ERROR; }
extern "C" void glGetFloatv(GLenum pname, GLfloat* data) { answerFloats(pname, data); }
extern "C" void glGetIntegerv(GLenum pname, GLint* data) { answerIntegers(pname, data); }
extern "C" const GLubyte* glGetString(GLenum name) { return stringFor(name); }
// Leaves pixels unwritten; unlike glReadPixels, it does not zero the buffer.
extern "C" void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {}
// Every level parameter reads as 0.
extern "C" void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) { *params = 0; }
// Every capability reads as disabled, whatever glEnable was given.
extern "C" GLboolean glIsEnabled(GLenum cap) { return GL_FALSE; }
// Any nonzero name counts as a texture, including names never generated or already deleted.
extern "C" GLboolean glIsTexture(GLuint texture) { return texture != 0 ? GL_TRUE : GL_FALSE; }
extern "C" void glLineWidth(GLfloat width) {}
// Only the unpack alignment is kept; pack alignment and every other parameter are dropped.
extern "C" void glPixelStorei(GLenum pname, GLint param) { if (pname == GL_UNPACK_ALIGNMENT) g_unpackAlignment = param; }
extern "C" void glPolygonOffset(GLfloat factor, GLfloat units) {}
extern "C" void glReadBuffer(GLenum mode) {}
// The x and y offsets are ignored; only width, height, format and type size the buffer.
extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) { writePixels(width, height, format, type, pixels); }
extern "C" void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {}
extern "C" void glStencilFunc(GLenum func, GLint ref, GLuint mask) {}
extern "C" void glStencilMask(GLuint mask) {}
extern "C" void glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) {}
// Internal format, level and border are ignored; the size comes from width, height, format, type
// and the current unpack alignment.
extern "C" void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) { readPixels(width, height, format, type, pixels); }
extern "C" void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {}
extern "C" void glTexParameteri(GLenum target, GLenum pname, GLint param) {}
// The offsets are ignored, so only the subimage's own bytes are read.
extern "C" void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) { readPixels(width, height, format, type, pixels); }
extern "C" void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {}

namespace {

// The later entry points, which GLEW reaches through its pointers.
void stubActiveTexture(GLenum texture) {}
void stubAttachShader(GLuint program, GLuint shader) {}
void stubBindAttribLocation(GLuint program, GLuint index, const GLchar* name) { readText(name); }
void stubBindBuffer(GLenum target, GLuint buffer) {}
void stubBindFramebuffer(GLenum target, GLuint framebuffer) {}
void stubBindRenderbuffer(GLenum target, GLuint renderbuffer) {}
void stubBindVertexArray(GLuint array) {}
void stubBlendEquation(GLenum mode) {}
// Reads the declared size from data. A null data pointer, as when only storage is allocated, reads
// nothing.
void stubBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) { readBytes(data, size); }
void stubBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) { readBytes(data, size); }
// Every framebuffer reports complete, so any completeness check passes.
GLenum stubCheckFramebufferStatus(GLenum target) { return GL_FRAMEBUFFER_COMPLETE; }
void stubCompileShader(GLuint shader) {}
// Reads exactly imageSize bytes as declared; the width and height are not used to check it.
void stubCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void* data) { readBytes(data, imageSize); }
// Shader and program names come from the shared counter, so none of them is ever 0.
GLuint stubCreateProgram() { return nextName(); }
GLuint stubCreateShader(GLenum type) { return nextName(); }
void stubDeleteBuffers(GLsizei n, const GLuint* buffers) {}
void stubDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {}
void stubDeleteProgram(GLuint program) {}
void stubDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {}
void stubDeleteShader(GLuint shader) {}
void stubDeleteVertexArrays(GLsizei n, const GLuint* arrays) {}
void stubDetachShader(GLuint program, GLuint shader) {}
void stubDisableVertexAttribArray(GLuint index) {}
void stubEnableVertexAttribArray(GLuint index) {}
void stubFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) {}
void stubFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {}
void stubGenBuffers(GLsizei n, GLuint* buffers) { makeNames(n, buffers); }
void stubGenFramebuffers(GLsizei n, GLuint* framebuffers) { makeNames(n, framebuffers); }
void stubGenRenderbuffers(GLsizei n, GLuint* renderbuffers) { makeNames(n, renderbuffers); }
void stubGenVertexArrays(GLsizei n, GLuint* arrays) { makeNames(n, arrays); }
void stubGenerateMipmap(GLenum target) {}
// Writes zero into size and type and reports an empty name, so the engine finds no name for any
// index it queries.
void stubGetActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name) { emptyText(bufSize, length, name); *size = 0; *type = 0; }
void stubGetActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name) { emptyText(bufSize, length, name); *size = 0; *type = 0; }
// Reads the name, then reports it as not found.
GLint stubGetAttribLocation(GLuint program, const GLchar* name) { readText(name); return -1; }
void stubGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint* params) { *params = 0; }
void stubGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) { emptyText(bufSize, length, infoLog); }
// Link status reads as success; every other program query, including the log length, reads 0.
void stubGetProgramiv(GLuint program, GLenum pname, GLint* params) { *params = pname == GL_LINK_STATUS ? GL_TRUE : 0; }
void stubGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) { *params = 0; }
void stubGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) { emptyText(bufSize, length, infoLog); }
void stubGetShaderSource(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source) { emptyText(bufSize, length, source); }
// Compile status reads as success, and every other shader query reads 0.
void stubGetShaderiv(GLuint shader, GLenum pname, GLint* params) { *params = pname == GL_COMPILE_STATUS ? GL_TRUE : 0; }
GLint stubGetUniformLocation(GLuint program, const GLchar* name) { readText(name); return -1; }
GLboolean stubIsFramebuffer(GLuint framebuffer) { return framebuffer != 0 ? GL_TRUE : GL_FALSE; }
GLboolean stubIsProgram(GLuint program) { return program != 0 ? GL_TRUE : GL_FALSE; }
GLboolean stubIsRenderbuffer(GLuint renderbuffer) { return renderbuffer != 0 ? GL_TRUE : GL_FALSE; }
GLboolean stubIsShader(GLuint shader) { return shader != 0 ? GL_TRUE : GL_FALSE; }
void stubLinkProgram(GLuint program) {}
void stubRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {}
void stubShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) { readSources(count, string, length); }
void stubUniform1f(GLint location, GLfloat v0) {}
// The vector forms read count items of one to four components each.
void stubUniform1fv(GLint location, GLsizei count, const GLfloat* value) { readValues(value, count, 1); }
void stubUniform1i(GLint location, GLint v0) {}
void stubUniform1iv(GLint location, GLsizei count, const GLint* value) { readValues(value, count, 1); }
void stubUniform2f(GLint location, GLfloat v0, GLfloat v1) {}
void stubUniform2fv(GLint location, GLsizei count, const GLfloat* value) { readValues(value, count, 2); }
void stubUniform2i(GLint location, GLint v0, GLint v1) {}
void stubUniform2iv(GLint location, GLsizei count, const GLint* value) { readValues(value, count, 2); }
void stubUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {}
void stubUniform3fv(GLint location, GLsizei count, const GLfloat* value) { readValues(value, count, 3); }
void stubUniform3i(GLint location, GLint v0, GLint v1, GLint v2) {}
void stubUniform3iv(GLint location, GLsizei count, const GLint* value) { readValues(value, count, 3); }
void stubUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {}
void stubUniform4fv(GLint location, GLsizei count, const GLfloat* value) { readValues(value, count, 4); }
void stubUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3) {}
void stubUniform4iv(GLint location, GLsizei count, const GLint* value) { readValues(value, count, 4); }
// Reads 4, 9 and 16 floats per matrix for 2×2, 3×3 and 4×4; transpose is ignored.
void stubUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { readValues(value, count, 4); }
void stubUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { readValues(value, count, 9); }
void stubUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { readValues(value, count, 16); }
void stubUseProgram(GLuint program) {}
void stubVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {}
void stubVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer) {}

} // namespace

namespace engine::fuzz {

// Stores a stub in each GLEW pointer listed here; any GLEW pointer not listed keeps the value it
// had. Calling it again stores the same functions.
void installGLStub()
{
    __glewActiveTexture = stubActiveTexture;
    __glewAttachShader = stubAttachShader;
    __glewBindAttribLocation = stubBindAttribLocation;
    __glewBindBuffer = stubBindBuffer;
    __glewBindFramebuffer = stubBindFramebuffer;
    __glewBindRenderbuffer = stubBindRenderbuffer;
    __glewBindVertexArray = stubBindVertexArray;
    __glewBlendEquation = stubBlendEquation;
    __glewBufferData = stubBufferData;
    __glewBufferSubData = stubBufferSubData;
    __glewCheckFramebufferStatus = stubCheckFramebufferStatus;
    __glewCompileShader = stubCompileShader;
    __glewCompressedTexImage2D = stubCompressedTexImage2D;
    __glewCreateProgram = stubCreateProgram;
    __glewCreateShader = stubCreateShader;
    __glewDeleteBuffers = stubDeleteBuffers;
    __glewDeleteFramebuffers = stubDeleteFramebuffers;
    __glewDeleteProgram = stubDeleteProgram;
    __glewDeleteRenderbuffers = stubDeleteRenderbuffers;
    __glewDeleteShader = stubDeleteShader;
    __glewDeleteVertexArrays = stubDeleteVertexArrays;
    __glewDetachShader = stubDetachShader;
    __glewDisableVertexAttribArray = stubDisableVertexAttribArray;
    __glewEnableVertexAttribArray = stubEnableVertexAttribArray;
    __glewFramebufferRenderbuffer = stubFramebufferRenderbuffer;
    __glewFramebufferTexture2D = stubFramebufferTexture2D;
    __glewGenBuffers = stubGenBuffers;
    __glewGenFramebuffers = stubGenFramebuffers;
    __glewGenRenderbuffers = stubGenRenderbuffers;
    __glewGenVertexArrays = stubGenVertexArrays;
    __glewGenerateMipmap = stubGenerateMipmap;
    __glewGetActiveAttrib = stubGetActiveAttrib;
    __glewGetActiveUniform = stubGetActiveUniform;
    __glewGetAttribLocation = stubGetAttribLocation;
    __glewGetFramebufferAttachmentParameteriv = stubGetFramebufferAttachmentParameteriv;
    __glewGetProgramInfoLog = stubGetProgramInfoLog;
    __glewGetProgramiv = stubGetProgramiv;
    __glewGetRenderbufferParameteriv = stubGetRenderbufferParameteriv;
    __glewGetShaderInfoLog = stubGetShaderInfoLog;
    __glewGetShaderSource = stubGetShaderSource;
    __glewGetShaderiv = stubGetShaderiv;
    __glewGetUniformLocation = stubGetUniformLocation;
    __glewIsFramebuffer = stubIsFramebuffer;
    __glewIsProgram = stubIsProgram;
    __glewIsRenderbuffer = stubIsRenderbuffer;
    __glewIsShader = stubIsShader;
    __glewLinkProgram = stubLinkProgram;
    __glewRenderbufferStorage = stubRenderbufferStorage;
    __glewShaderSource = stubShaderSource;
    __glewUniform1f = stubUniform1f;
    __glewUniform1fv = stubUniform1fv;
    __glewUniform1i = stubUniform1i;
    __glewUniform1iv = stubUniform1iv;
    __glewUniform2f = stubUniform2f;
    __glewUniform2fv = stubUniform2fv;
    __glewUniform2i = stubUniform2i;
    __glewUniform2iv = stubUniform2iv;
    __glewUniform3f = stubUniform3f;
    __glewUniform3fv = stubUniform3fv;
    __glewUniform3i = stubUniform3i;
    __glewUniform3iv = stubUniform3iv;
    __glewUniform4f = stubUniform4f;
    __glewUniform4fv = stubUniform4fv;
    __glewUniform4i = stubUniform4i;
    __glewUniform4iv = stubUniform4iv;
    __glewUniformMatrix2fv = stubUniformMatrix2fv;
    __glewUniformMatrix3fv = stubUniformMatrix3fv;
    __glewUniformMatrix4fv = stubUniformMatrix4fv;
    __glewUseProgram = stubUseProgram;
    __glewVertexAttrib4f = stubVertexAttrib4f;
    __glewVertexAttribPointer = stubVertexAttribPointer;
}

} // namespace engine::fuzz
