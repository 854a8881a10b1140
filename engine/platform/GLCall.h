/*
 * Fn names each wrapped GL function and indexes g_callCounts, one 64-bit counter per name. Each
 * inline wrapper below adds one to its own slot and then forwards the same arguments to the GLEW
 * entry point, returning whatever that returns. The counters start at zero as static storage and
 * only grow until resetCallCounts zeroes them all. A test therefore resets, runs the code it
 * measures, and reads single counters with callCount or the draw total with drawCallCount.
 * Argument values are never recorded, only how many calls of each kind were made.
 */
#pragma once

// Every GL call of the engine goes through these thin functions, so that a
// test can count what a piece of code asked of the driver. Counting is a
// plain increment: GL belongs to the main thread.

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

namespace engine::glcall {

// Each value is an index into g_callCounts, assigned in declaration order from 0. The names are
// kept alphabetical, so inserting a new one shifts the indices of all later names; callCount and
// the wrappers name slots only through Fn, so they are unaffected. A new wrapper needs a new value
// here, placed before Count_.
enum class Fn : uint16_t {
    ActiveTexture,
    AttachShader,
    BindAttribLocation,
    BindBuffer,
    BindFramebuffer,
    BindRenderbuffer,
    BindTexture,
    BindVertexArray,
    BlendEquation,
    BlendFunc,
    BufferData,
    BufferSubData,
    CheckFramebufferStatus,
    Clear,
    ClearColor,
    ClearDepth,
    ClearStencil,
    ColorMask,
    CompileShader,
    CompressedTexImage2D,
    CreateProgram,
    CreateShader,
    CullFace,
    DeleteBuffers,
    DeleteFramebuffers,
    DeleteProgram,
    DeleteRenderbuffers,
    DeleteShader,
    DeleteTextures,
    DeleteVertexArrays,
    DepthFunc,
    DepthMask,
    DetachShader,
    Disable,
    DisableVertexAttribArray,
    DrawArrays,
    DrawElements,
    Enable,
    EnableVertexAttribArray,
    Finish,
    Flush,
    FramebufferRenderbuffer,
    FramebufferTexture2D,
    FrontFace,
    GenBuffers,
    GenFramebuffers,
    GenRenderbuffers,
    GenTextures,
    GenVertexArrays,
    GenerateMipmap,
    GetActiveAttrib,
    GetActiveUniform,
    GetAttribLocation,
    GetBooleanv,
    GetError,
    GetFloatv,
    GetFramebufferAttachmentParameteriv,
    GetIntegerv,
    GetProgramInfoLog,
    GetProgramiv,
    GetRenderbufferParameteriv,
    GetShaderInfoLog,
    GetShaderSource,
    GetShaderiv,
    GetString,
    GetTexImage,
    GetTexLevelParameteriv,
    GetUniformLocation,
    IsEnabled,
    IsFramebuffer,
    IsProgram,
    IsRenderbuffer,
    IsShader,
    IsTexture,
    LineWidth,
    LinkProgram,
    PixelStorei,
    PolygonOffset,
    ReadBuffer,
    ReadPixels,
    RenderbufferStorage,
    Scissor,
    ShaderSource,
    StencilFunc,
    StencilMask,
    StencilOp,
    TexImage2D,
    TexParameterf,
    TexParameteri,
    TexSubImage2D,
    Uniform1f,
    Uniform1fv,
    Uniform1i,
    Uniform1iv,
    Uniform2f,
    Uniform2fv,
    Uniform2i,
    Uniform2iv,
    Uniform3f,
    Uniform3fv,
    Uniform3i,
    Uniform3iv,
    Uniform4f,
    Uniform4fv,
    Uniform4i,
    Uniform4iv,
    UniformMatrix2fv,
    UniformMatrix3fv,
    UniformMatrix4fv,
    UseProgram,
    VertexAttrib4f,
    VertexAttribPointer,
    Viewport,
    // Must stay last: its value is the number of real functions above and serves as the array
    // length, so it is not itself a countable function.
    Count_
};

// One unsigned 64-bit counter per Fn value, defined in GLCall.cpp; a counter wraps to zero only
// after 2^64 increments.
extern uint64_t g_callCounts[static_cast<size_t>(Fn::Count_)];

// fn must be one of the real functions; Count_ equals the array length and lies past the last
// slot. The value is the count since the last reset, or since start when there was none.
inline uint64_t callCount(Fn fn) { return g_callCounts[static_cast<size_t>(fn)]; }
// Zeroes every counter at once; a test calls it just before the code it measures, so earlier work
// such as setup draws is left out of the counts.
void resetCallCounts();
// Sum of the draw calls (DrawArrays and DrawElements) since the last reset.
uint64_t drawCallCount();

// The increment comes before the forwarded call, so a call counts even when GL rejects it and only
// sets an error flag. Arguments are not looked at: activeTexture(GL_TEXTURE0) then
// activeTexture(GL_TEXTURE3) leaves ActiveTexture at 2, and counts alone cannot tell which units
// were chosen.
inline void activeTexture(GLenum texture) { g_callCounts[static_cast<size_t>(Fn::ActiveTexture)]++; ::glActiveTexture(texture); }
inline void attachShader(GLuint program, GLuint shader) { g_callCounts[static_cast<size_t>(Fn::AttachShader)]++; ::glAttachShader(program, shader); }
inline void bindAttribLocation(GLuint program, GLuint index, const GLchar* name) { g_callCounts[static_cast<size_t>(Fn::BindAttribLocation)]++; ::glBindAttribLocation(program, index, name); }
// Nothing here compares the buffer with the one already bound, so binding the same name twice in a
// row adds 2; a test can use this count to see whether the calling code repeats binds.
inline void bindBuffer(GLenum target, GLuint buffer) { g_callCounts[static_cast<size_t>(Fn::BindBuffer)]++; ::glBindBuffer(target, buffer); }
inline void bindFramebuffer(GLenum target, GLuint framebuffer) { g_callCounts[static_cast<size_t>(Fn::BindFramebuffer)]++; ::glBindFramebuffer(target, framebuffer); }
inline void bindRenderbuffer(GLenum target, GLuint renderbuffer) { g_callCounts[static_cast<size_t>(Fn::BindRenderbuffer)]++; ::glBindRenderbuffer(target, renderbuffer); }
inline void bindTexture(GLenum target, GLuint texture) { g_callCounts[static_cast<size_t>(Fn::BindTexture)]++; ::glBindTexture(target, texture); }
inline void bindVertexArray(GLuint array) { g_callCounts[static_cast<size_t>(Fn::BindVertexArray)]++; ::glBindVertexArray(array); }
inline void blendEquation(GLenum mode) { g_callCounts[static_cast<size_t>(Fn::BlendEquation)]++; ::glBlendEquation(mode); }
inline void blendFunc(GLenum sfactor, GLenum dfactor) { g_callCounts[static_cast<size_t>(Fn::BlendFunc)]++; ::glBlendFunc(sfactor, dfactor); }
// bufferData and bufferSubData keep separate counters, so a test can tell a call that specifies a
// buffer's whole data store from one that writes a range into the existing store.
inline void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) { g_callCounts[static_cast<size_t>(Fn::BufferData)]++; ::glBufferData(target, size, data, usage); }
inline void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) { g_callCounts[static_cast<size_t>(Fn::BufferSubData)]++; ::glBufferSubData(target, offset, size, data); }
// Wrappers that return a value hand back GL's result unchanged; here the status enum, which the
// caller still compares with GL_FRAMEBUFFER_COMPLETE.
inline GLenum checkFramebufferStatus(GLenum target) { g_callCounts[static_cast<size_t>(Fn::CheckFramebufferStatus)]++; return ::glCheckFramebufferStatus(target); }
// Setting clear values and clearing are separate counts: clearColor, clearDepth and clearStencil
// followed by one clear with a combined color and depth mask add one to each of four counters; the
// combined mask is still a single Clear.
inline void clear(GLbitfield mask) { g_callCounts[static_cast<size_t>(Fn::Clear)]++; ::glClear(mask); }
inline void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { g_callCounts[static_cast<size_t>(Fn::ClearColor)]++; ::glClearColor(red, green, blue, alpha); }
inline void clearDepth(GLdouble depth) { g_callCounts[static_cast<size_t>(Fn::ClearDepth)]++; ::glClearDepth(depth); }
inline void clearStencil(GLint s) { g_callCounts[static_cast<size_t>(Fn::ClearStencil)]++; ::glClearStencil(s); }
inline void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) { g_callCounts[static_cast<size_t>(Fn::ColorMask)]++; ::glColorMask(red, green, blue, alpha); }
inline void compileShader(GLuint shader) { g_callCounts[static_cast<size_t>(Fn::CompileShader)]++; ::glCompileShader(shader); }
inline void compressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void* data) { g_callCounts[static_cast<size_t>(Fn::CompressedTexImage2D)]++; ::glCompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data); }
// When creation fails GL returns 0 instead of a name; that 0 is passed on and the call is counted
// all the same.
inline GLuint createProgram() { g_callCounts[static_cast<size_t>(Fn::CreateProgram)]++; return ::glCreateProgram(); }
inline GLuint createShader(GLenum type) { g_callCounts[static_cast<size_t>(Fn::CreateShader)]++; return ::glCreateShader(type); }
inline void cullFace(GLenum mode) { g_callCounts[static_cast<size_t>(Fn::CullFace)]++; ::glCullFace(mode); }
// Counted once per call, not per object: deleteBuffers(3, ids) adds 1 to DeleteBuffers. A test
// that needs the number of objects freed must track n itself, and the same holds for every delete
// and gen wrapper.
inline void deleteBuffers(GLsizei n, const GLuint* buffers) { g_callCounts[static_cast<size_t>(Fn::DeleteBuffers)]++; ::glDeleteBuffers(n, buffers); }
inline void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) { g_callCounts[static_cast<size_t>(Fn::DeleteFramebuffers)]++; ::glDeleteFramebuffers(n, framebuffers); }
inline void deleteProgram(GLuint program) { g_callCounts[static_cast<size_t>(Fn::DeleteProgram)]++; ::glDeleteProgram(program); }
inline void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) { g_callCounts[static_cast<size_t>(Fn::DeleteRenderbuffers)]++; ::glDeleteRenderbuffers(n, renderbuffers); }
inline void deleteShader(GLuint shader) { g_callCounts[static_cast<size_t>(Fn::DeleteShader)]++; ::glDeleteShader(shader); }
inline void deleteTextures(GLsizei n, const GLuint* textures) { g_callCounts[static_cast<size_t>(Fn::DeleteTextures)]++; ::glDeleteTextures(n, textures); }
inline void deleteVertexArrays(GLsizei n, const GLuint* arrays) { g_callCounts[static_cast<size_t>(Fn::DeleteVertexArrays)]++; ::glDeleteVertexArrays(n, arrays); }
inline void depthFunc(GLenum func) { g_callCounts[static_cast<size_t>(Fn::DepthFunc)]++; ::glDepthFunc(func); }
inline void depthMask(GLboolean flag) { g_callCounts[static_cast<size_t>(Fn::DepthMask)]++; ::glDepthMask(flag); }
inline void detachShader(GLuint program, GLuint shader) { g_callCounts[static_cast<size_t>(Fn::DetachShader)]++; ::glDetachShader(program, shader); }
// disable and enable count calls, not capabilities: enable(GL_BLEND) then enable(GL_DEPTH_TEST)
// makes Enable 2, and enabling a capability that is already on still counts.
inline void disable(GLenum cap) { g_callCounts[static_cast<size_t>(Fn::Disable)]++; ::glDisable(cap); }
inline void disableVertexAttribArray(GLuint index) { g_callCounts[static_cast<size_t>(Fn::DisableVertexAttribArray)]++; ::glDisableVertexAttribArray(index); }
// These two counters are the only ones drawCallCount adds. A draw counts once whatever it draws:
// after drawArrays(GL_TRIANGLES, 0, 3000) twice and one drawElements since the last reset,
// drawCallCount returns 3.
inline void drawArrays(GLenum mode, GLint first, GLsizei count) { g_callCounts[static_cast<size_t>(Fn::DrawArrays)]++; ::glDrawArrays(mode, first, count); }
inline void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) { g_callCounts[static_cast<size_t>(Fn::DrawElements)]++; ::glDrawElements(mode, count, type, indices); }
inline void enable(GLenum cap) { g_callCounts[static_cast<size_t>(Fn::Enable)]++; ::glEnable(cap); }
inline void enableVertexAttribArray(GLuint index) { g_callCounts[static_cast<size_t>(Fn::EnableVertexAttribArray)]++; ::glEnableVertexAttribArray(index); }
// finish blocks until all earlier GL commands complete while flush only submits them, so separate
// counts let a test see where the code makes GL finish its work.
inline void finish() { g_callCounts[static_cast<size_t>(Fn::Finish)]++; ::glFinish(); }
inline void flush() { g_callCounts[static_cast<size_t>(Fn::Flush)]++; ::glFlush(); }
inline void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) { g_callCounts[static_cast<size_t>(Fn::FramebufferRenderbuffer)]++; ::glFramebufferRenderbuffer(target, attachment, renderbuffertarget, renderbuffer); }
inline void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) { g_callCounts[static_cast<size_t>(Fn::FramebufferTexture2D)]++; ::glFramebufferTexture2D(target, attachment, textarget, texture, level); }
inline void frontFace(GLenum mode) { g_callCounts[static_cast<size_t>(Fn::FrontFace)]++; ::glFrontFace(mode); }
// Like the delete wrappers, one per call: genTextures(4, ids) creates four names and adds 1 to
// GenTextures.
inline void genBuffers(GLsizei n, GLuint* buffers) { g_callCounts[static_cast<size_t>(Fn::GenBuffers)]++; ::glGenBuffers(n, buffers); }
inline void genFramebuffers(GLsizei n, GLuint* framebuffers) { g_callCounts[static_cast<size_t>(Fn::GenFramebuffers)]++; ::glGenFramebuffers(n, framebuffers); }
inline void genRenderbuffers(GLsizei n, GLuint* renderbuffers) { g_callCounts[static_cast<size_t>(Fn::GenRenderbuffers)]++; ::glGenRenderbuffers(n, renderbuffers); }
inline void genTextures(GLsizei n, GLuint* textures) { g_callCounts[static_cast<size_t>(Fn::GenTextures)]++; ::glGenTextures(n, textures); }
inline void genVertexArrays(GLsizei n, GLuint* arrays) { g_callCounts[static_cast<size_t>(Fn::GenVertexArrays)]++; ::glGenVertexArrays(n, arrays); }
inline void generateMipmap(GLenum target) { g_callCounts[static_cast<size_t>(Fn::GenerateMipmap)]++; ::glGenerateMipmap(target); }
// Queries are counted like commands, so a test can see state reads issued from a frame loop; GL
// fills the output pointers exactly as in a direct call.
inline void getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name) { g_callCounts[static_cast<size_t>(Fn::GetActiveAttrib)]++; ::glGetActiveAttrib(program, index, bufSize, length, size, type, name); }
inline void getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name) { g_callCounts[static_cast<size_t>(Fn::GetActiveUniform)]++; ::glGetActiveUniform(program, index, bufSize, length, size, type, name); }
inline GLint getAttribLocation(GLuint program, const GLchar* name) { g_callCounts[static_cast<size_t>(Fn::GetAttribLocation)]++; return ::glGetAttribLocation(program, name); }
inline void getBooleanv(GLenum pname, GLboolean* data) { g_callCounts[static_cast<size_t>(Fn::GetBooleanv)]++; ::glGetBooleanv(pname, data); }
// getError counts itself. GL may hold several error flags, and a caller looping until GL_NO_ERROR
// makes one call per flag plus the final one: with two flags set, the loop adds 3 to GetError.
// Each call also clears the flag it returns.
inline GLenum getError() { g_callCounts[static_cast<size_t>(Fn::GetError)]++; return ::glGetError(); }
inline void getFloatv(GLenum pname, GLfloat* data) { g_callCounts[static_cast<size_t>(Fn::GetFloatv)]++; ::glGetFloatv(pname, data); }
inline void getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint* params) { g_callCounts[static_cast<size_t>(Fn::GetFramebufferAttachmentParameteriv)]++; ::glGetFramebufferAttachmentParameteriv(target, attachment, pname, params); }
inline void getIntegerv(GLenum pname, GLint* data) { g_callCounts[static_cast<size_t>(Fn::GetIntegerv)]++; ::glGetIntegerv(pname, data); }
inline void getProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) { g_callCounts[static_cast<size_t>(Fn::GetProgramInfoLog)]++; ::glGetProgramInfoLog(program, bufSize, length, infoLog); }
inline void getProgramiv(GLuint program, GLenum pname, GLint* params) { g_callCounts[static_cast<size_t>(Fn::GetProgramiv)]++; ::glGetProgramiv(program, pname, params); }
inline void getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) { g_callCounts[static_cast<size_t>(Fn::GetRenderbufferParameteriv)]++; ::glGetRenderbufferParameteriv(target, pname, params); }
inline void getShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) { g_callCounts[static_cast<size_t>(Fn::GetShaderInfoLog)]++; ::glGetShaderInfoLog(shader, bufSize, length, infoLog); }
inline void getShaderSource(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source) { g_callCounts[static_cast<size_t>(Fn::GetShaderSource)]++; ::glGetShaderSource(shader, bufSize, length, source); }
inline void getShaderiv(GLuint shader, GLenum pname, GLint* params) { g_callCounts[static_cast<size_t>(Fn::GetShaderiv)]++; ::glGetShaderiv(shader, pname, params); }
// The returned string belongs to GL and is passed on as is; each call counts, including repeated
// queries of the same name.
inline const GLubyte* getString(GLenum name) { g_callCounts[static_cast<size_t>(Fn::GetString)]++; return ::glGetString(name); }
inline void getTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) { g_callCounts[static_cast<size_t>(Fn::GetTexImage)]++; ::glGetTexImage(target, level, format, type, pixels); }
inline void getTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) { g_callCounts[static_cast<size_t>(Fn::GetTexLevelParameteriv)]++; ::glGetTexLevelParameteriv(target, level, pname, params); }
// GL's -1 for a name that is not an active uniform is passed on unchanged. Every lookup counts, so
// code that caches locations shows fewer GetUniformLocation calls than code that looks them up
// before each upload.
inline GLint getUniformLocation(GLuint program, const GLchar* name) { g_callCounts[static_cast<size_t>(Fn::GetUniformLocation)]++; return ::glGetUniformLocation(program, name); }
// The is* queries return GL's GLboolean as is and count each call whatever the answer.
inline GLboolean isEnabled(GLenum cap) { g_callCounts[static_cast<size_t>(Fn::IsEnabled)]++; return ::glIsEnabled(cap); }
inline GLboolean isFramebuffer(GLuint framebuffer) { g_callCounts[static_cast<size_t>(Fn::IsFramebuffer)]++; return ::glIsFramebuffer(framebuffer); }
inline GLboolean isProgram(GLuint program) { g_callCounts[static_cast<size_t>(Fn::IsProgram)]++; return ::glIsProgram(program); }
inline GLboolean isRenderbuffer(GLuint renderbuffer) { g_callCounts[static_cast<size_t>(Fn::IsRenderbuffer)]++; return ::glIsRenderbuffer(renderbuffer); }
inline GLboolean isShader(GLuint shader) { g_callCounts[static_cast<size_t>(Fn::IsShader)]++; return ::glIsShader(shader); }
inline GLboolean isTexture(GLuint texture) { g_callCounts[static_cast<size_t>(Fn::IsTexture)]++; return ::glIsTexture(texture); }
inline void lineWidth(GLfloat width) { g_callCounts[static_cast<size_t>(Fn::LineWidth)]++; ::glLineWidth(width); }
inline void linkProgram(GLuint program) { g_callCounts[static_cast<size_t>(Fn::LinkProgram)]++; ::glLinkProgram(program); }
// Counts once per parameter set: setting both the pack and the unpack alignment adds 2 to
// PixelStorei.
inline void pixelStorei(GLenum pname, GLint param) { g_callCounts[static_cast<size_t>(Fn::PixelStorei)]++; ::glPixelStorei(pname, param); }
inline void polygonOffset(GLfloat factor, GLfloat units) { g_callCounts[static_cast<size_t>(Fn::PolygonOffset)]++; ::glPolygonOffset(factor, units); }
inline void readBuffer(GLenum mode) { g_callCounts[static_cast<size_t>(Fn::ReadBuffer)]++; ::glReadBuffer(mode); }
// One count per call whatever the rectangle; GL writes width times height pixels in the given
// format and type, so the buffer must hold that many bytes.
inline void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) { g_callCounts[static_cast<size_t>(Fn::ReadPixels)]++; ::glReadPixels(x, y, width, height, format, type, pixels); }
inline void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) { g_callCounts[static_cast<size_t>(Fn::RenderbufferStorage)]++; ::glRenderbufferStorage(target, internalformat, width, height); }
inline void scissor(GLint x, GLint y, GLsizei width, GLsizei height) { g_callCounts[static_cast<size_t>(Fn::Scissor)]++; ::glScissor(x, y, width, height); }
// One call however many strings it passes: shaderSource(shader, 3, parts, nullptr) adds 1 to
// ShaderSource.
inline void shaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) { g_callCounts[static_cast<size_t>(Fn::ShaderSource)]++; ::glShaderSource(shader, count, string, length); }
inline void stencilFunc(GLenum func, GLint ref, GLuint mask) { g_callCounts[static_cast<size_t>(Fn::StencilFunc)]++; ::glStencilFunc(func, ref, mask); }
inline void stencilMask(GLuint mask) { g_callCounts[static_cast<size_t>(Fn::StencilMask)]++; ::glStencilMask(mask); }
inline void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { g_callCounts[static_cast<size_t>(Fn::StencilOp)]++; ::glStencilOp(fail, zfail, zpass); }
// texImage2D and texSubImage2D are kept apart like the buffer pair, separating a call that defines
// a level's storage from one that writes a region of an existing level.
inline void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) { g_callCounts[static_cast<size_t>(Fn::TexImage2D)]++; ::glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels); }
inline void texParameterf(GLenum target, GLenum pname, GLfloat param) { g_callCounts[static_cast<size_t>(Fn::TexParameterf)]++; ::glTexParameterf(target, pname, param); }
inline void texParameteri(GLenum target, GLenum pname, GLint param) { g_callCounts[static_cast<size_t>(Fn::TexParameteri)]++; ::glTexParameteri(target, pname, param); }
inline void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) { g_callCounts[static_cast<size_t>(Fn::TexSubImage2D)]++; ::glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels); }
// Each uniform setter has its own counter by type and size, so the total number of uniform uploads
// is the sum of all Uniform and UniformMatrix counters. An array upload is one call:
// uniform4fv(loc, 10, data) sends ten vec4 values and adds 1 to Uniform4fv.
inline void uniform1f(GLint location, GLfloat v0) { g_callCounts[static_cast<size_t>(Fn::Uniform1f)]++; ::glUniform1f(location, v0); }
inline void uniform1fv(GLint location, GLsizei count, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::Uniform1fv)]++; ::glUniform1fv(location, count, value); }
inline void uniform1i(GLint location, GLint v0) { g_callCounts[static_cast<size_t>(Fn::Uniform1i)]++; ::glUniform1i(location, v0); }
inline void uniform1iv(GLint location, GLsizei count, const GLint* value) { g_callCounts[static_cast<size_t>(Fn::Uniform1iv)]++; ::glUniform1iv(location, count, value); }
inline void uniform2f(GLint location, GLfloat v0, GLfloat v1) { g_callCounts[static_cast<size_t>(Fn::Uniform2f)]++; ::glUniform2f(location, v0, v1); }
inline void uniform2fv(GLint location, GLsizei count, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::Uniform2fv)]++; ::glUniform2fv(location, count, value); }
inline void uniform2i(GLint location, GLint v0, GLint v1) { g_callCounts[static_cast<size_t>(Fn::Uniform2i)]++; ::glUniform2i(location, v0, v1); }
inline void uniform2iv(GLint location, GLsizei count, const GLint* value) { g_callCounts[static_cast<size_t>(Fn::Uniform2iv)]++; ::glUniform2iv(location, count, value); }
inline void uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) { g_callCounts[static_cast<size_t>(Fn::Uniform3f)]++; ::glUniform3f(location, v0, v1, v2); }
inline void uniform3fv(GLint location, GLsizei count, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::Uniform3fv)]++; ::glUniform3fv(location, count, value); }
inline void uniform3i(GLint location, GLint v0, GLint v1, GLint v2) { g_callCounts[static_cast<size_t>(Fn::Uniform3i)]++; ::glUniform3i(location, v0, v1, v2); }
inline void uniform3iv(GLint location, GLsizei count, const GLint* value) { g_callCounts[static_cast<size_t>(Fn::Uniform3iv)]++; ::glUniform3iv(location, count, value); }
inline void uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) { g_callCounts[static_cast<size_t>(Fn::Uniform4f)]++; ::glUniform4f(location, v0, v1, v2, v3); }
inline void uniform4fv(GLint location, GLsizei count, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::Uniform4fv)]++; ::glUniform4fv(location, count, value); }
inline void uniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3) { g_callCounts[static_cast<size_t>(Fn::Uniform4i)]++; ::glUniform4i(location, v0, v1, v2, v3); }
inline void uniform4iv(GLint location, GLsizei count, const GLint* value) { g_callCounts[static_cast<size_t>(Fn::Uniform4iv)]++; ::glUniform4iv(location, count, value); }
// Matrix uploads follow the same rule: uniformMatrix4fv(loc, 2, GL_FALSE, m) sends two matrices
// and counts once; transpose is forwarded, not recorded.
inline void uniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::UniformMatrix2fv)]++; ::glUniformMatrix2fv(location, count, transpose, value); }
inline void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::UniformMatrix3fv)]++; ::glUniformMatrix3fv(location, count, transpose, value); }
inline void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) { g_callCounts[static_cast<size_t>(Fn::UniformMatrix4fv)]++; ::glUniformMatrix4fv(location, count, transpose, value); }
// Counts every switch, including one to the program already in use, so a test can see whether
// callers avoid repeated program changes.
inline void useProgram(GLuint program) { g_callCounts[static_cast<size_t>(Fn::UseProgram)]++; ::glUseProgram(program); }
inline void vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) { g_callCounts[static_cast<size_t>(Fn::VertexAttrib4f)]++; ::glVertexAttrib4f(index, x, y, z, w); }
inline void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer) { g_callCounts[static_cast<size_t>(Fn::VertexAttribPointer)]++; ::glVertexAttribPointer(index, size, type, normalized, stride, pointer); }
// viewport and scissor are counted per call with their rectangles unrecorded; a test that checks
// the values must read them back with getIntegerv, which adds its own GetIntegerv count.
inline void viewport(GLint x, GLint y, GLsizei width, GLsizei height) { g_callCounts[static_cast<size_t>(Fn::Viewport)]++; ::glViewport(x, y, width, height); }

} // namespace engine::glcall
