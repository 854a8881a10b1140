/*
 * Mirrors the current program, texture bindings, active unit, blend factors and enabled attribute
 * arrays in file-local variables, so a request matching the recorded value makes no GL call.
 * Deleting a program or texture, or calling invalidateStateCache, puts records back to the
 * sentinel, so the next request for that state reaches GL again.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/RenderState.h"

namespace engine::GL {

namespace {

// -1: not seen since start or the last invalidation.
constexpr GLuint kUnknown = static_cast<GLuint>(-1);
constexpr GLenum kUnknownEnum = static_cast<GLenum>(-1);

GLuint s_currentProgram = kUnknown;
GLuint s_boundTextures[kMaxTextureUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown};
GLenum s_activeTexture = kUnknownEnum;
GLenum s_blendSrc = kUnknownEnum;
GLenum s_blendDst = kUnknownEnum;
// Bit i set means array i was last enabled through enableVertexAttribs; 0 assumes every array is
// disabled.
uint32_t s_attributeFlags = 0;

} // namespace

void useProgram(GLuint program)
{
    if (program == s_currentProgram)
        return;
    s_currentProgram = program;
    glcall::useProgram(program);
}

void deleteProgram(GLuint program)
{
    // GL may give the deleted name to a later program, so the record is forgotten and that
    // program's first use is not skipped.
    if (program == s_currentProgram)
        s_currentProgram = kUnknown;
    glcall::deleteProgram(program);
}

void blendFunc(GLenum src, GLenum dst)
{
    if (src == s_blendSrc && dst == s_blendDst)
        return;
    s_blendSrc = src;
    s_blendDst = dst;

    RenderState::StateBlock* defaultState = RenderState::StateBlock::defaultState;
    // GL_ONE, GL_ZERO leaves the source colour unchanged, so blending is switched off instead; the
    // default state block, when it exists, is kept in step.
    if (src == GL_ONE && dst == GL_ZERO) {
        glcall::disable(GL_BLEND);
        if (defaultState)
            defaultState->setBlend(false);
    } else {
        glcall::enable(GL_BLEND);
        glcall::blendFunc(src, dst);
        if (defaultState) {
            defaultState->setBlend(true);
            defaultState->setBlendSrc(src);
            defaultState->setBlendDst(dst);
        }
    }
}

void activeTexture(GLenum textureUnit)
{
    if (textureUnit == s_activeTexture)
        return;
    s_activeTexture = textureUnit;
    glcall::activeTexture(textureUnit);
}

void bindTexture2D(GLuint texture)
{
    bindTexture2DN(0, texture);
}

void bindTexture2DN(GLuint textureUnit, GLuint texture)
{
    bindTextureN(textureUnit, texture, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint texture, GLenum textureType)
{
    // Units past the record are bound without caching.
    if (textureUnit < static_cast<GLuint>(kMaxTextureUnits)) {
        if (s_boundTextures[textureUnit] == texture)
            return;
        s_boundTextures[textureUnit] = texture;
    }
    // Unit 3 activates GL_TEXTURE0 + 3; the texture type is not recorded, so the cache compares
    // names only.
    activeTexture(GL_TEXTURE0 + textureUnit);
    glcall::bindTexture(textureType, texture);
}

void deleteTexture(GLuint texture)
{
    for (GLuint& bound : s_boundTextures) {
        if (bound == texture)
            bound = kUnknown;
    }
    glcall::deleteTextures(1, &texture);
}

void enableVertexAttribs(uint32_t flags)
{
    for (GLuint i = 0; i < static_cast<GLuint>(kMaxVertexAttribs); ++i) {
        const uint32_t bit = 1u << i;
        // Only differing bits reach GL: going from 0b011 to 0b110, array 0 is disabled, array 2
        // enabled and array 1 left alone.
        if ((flags & bit) == (s_attributeFlags & bit))
            continue;
        if (flags & bit)
            glcall::enableVertexAttribArray(i);
        else
            glcall::disableVertexAttribArray(i);
    }
    s_attributeFlags = flags;
}

void invalidateStateCache()
{
    if (Director* director = Director::getInstanceIfExists())
        director->initMatrixStack();
    // The attribute mask is set to 0 without disabling any array, while program, texture and blend
    // records return to the sentinel.
    s_attributeFlags = 0;
    s_currentProgram = kUnknown;
    for (GLuint& bound : s_boundTextures)
        bound = kUnknown;
    s_blendSrc = kUnknownEnum;
    s_blendDst = kUnknownEnum;
}

void bindVAO(GLuint)
{
}

} // namespace engine::GL
