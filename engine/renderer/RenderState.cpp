/*
 * Applies render state blocks to GL with as few calls as it can. The static default block mirrors
 * what GL currently has, and its bits mark the states that differ from the block defaults. bind
 * first restores every marked state this block does not set itself. bindNoRestore then issues a GL
 * call only for this block's marked states whose value differs from the mirror. The setters keep
 * each block's bits in step with its values.
 */
#include "engine/renderer/RenderState.h"

#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"

namespace engine {

// Null until assigned elsewhere; while it is null, restore and bindNoRestore return at once, so
// binding a block makes no GL call.
RenderState::StateBlock* RenderState::StateBlock::defaultState = nullptr;

namespace {

void enableOrDisable(GLenum capability, bool enabled)
{
    if (enabled)
        glcall::enable(capability);
    else
        glcall::disable(capability);
}

} // namespace

RenderState::StateBlock* RenderState::StateBlock::create()
{
    // Starts with the header's initial values and bits 0, so binding a fresh block only restores
    // defaults.
    auto* block = new StateBlock;
    block->autorelease();
    return block;
}

RenderState::StateBlock::~StateBlock() = default;

void RenderState::StateBlock::bind()
{
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* d = defaultState;
    if (!d)
        return;

    // A state is applied only when its bit is set and its value differs from the mirror, which
    // then takes the new value. Binding the same block twice in a row therefore makes no GL calls
    // the second time.
    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        enableOrDisable(GL_BLEND, _blendEnabled);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        enableOrDisable(GL_CULL_FACE, _cullFaceEnabled);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glcall::cullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        glcall::frontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        enableOrDisable(GL_DEPTH_TEST, _depthTestEnabled);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glcall::depthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glcall::depthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }

    // Marks every applied state as non-default in the mirror, even one already equal there, so a
    // later restore resets it.
    d->_bits |= _bits;
}

void RenderState::StateBlock::restore(uint32_t overrideBits)
{
    StateBlock* d = defaultState;
    if (!d)
        return;

    // Example: mirror bits RS_BLEND | RS_DEPTH_WRITE (0x11) with overrideBits RS_BLEND give 0x10.
    // Only depth writing goes back to off, and the mirror's bits become 0x1.
    const uint32_t toRestore = d->_bits & ~overrideBits;
    if (toRestore == 0)
        return;

    // In this order: putting the blend factors back after the blend enable
    // goes through the cache, which may switch blending off again.
    if (toRestore & RS_BLEND) {
        glcall::enable(GL_BLEND);
        d->_blendEnabled = true;
        d->_bits &= ~RS_BLEND;
    }
    if (toRestore & RS_BLEND_FUNC) {
        // Every value put back equals the block's initial value in the header, so a cleared bit
        // and the mirror's value agree.
        GL::blendFunc(GL_ONE, GL_ZERO);
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
        d->_bits &= ~RS_BLEND_FUNC;
    }
    if (toRestore & RS_CULL_FACE) {
        glcall::disable(GL_CULL_FACE);
        d->_cullFaceEnabled = false;
        d->_bits &= ~RS_CULL_FACE;
    }
    if (toRestore & RS_CULL_FACE_SIDE) {
        glcall::cullFace(GL_BACK);
        d->_cullFaceSide = GL_BACK;
        d->_bits &= ~RS_CULL_FACE_SIDE;
    }
    if (toRestore & RS_FRONT_FACE) {
        glcall::frontFace(GL_CCW);
        d->_frontFace = GL_CCW;
        d->_bits &= ~RS_FRONT_FACE;
    }
    if (toRestore & RS_DEPTH_TEST) {
        glcall::enable(GL_DEPTH_TEST);
        d->_depthTestEnabled = true;
        d->_bits &= ~RS_DEPTH_TEST;
    }
    if (toRestore & RS_DEPTH_WRITE) {
        glcall::depthMask(GL_FALSE);
        d->_depthWriteEnabled = false;
        d->_bits &= ~RS_DEPTH_WRITE;
    }
    if (toRestore & RS_DEPTH_FUNC) {
        glcall::depthFunc(GL_LESS);
        d->_depthFunction = GL_LESS;
        d->_bits &= ~RS_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    // The bit marks a departure from the default of blending on, so it is set when blending is
    // turned off.
    setBit(RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum factor)
{
    _blendSrc = factor;
    // Set while the pair differs from GL_ONE, GL_ZERO, checked against the current destination.
    // Setting the source to GL_SRC_ALPHA with the destination still GL_ZERO sets the bit; setting
    // it back to GL_ONE clears it.
    setBit(RS_BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setBlendDst(GLenum factor)
{
    _blendDst = factor;
    setBit(RS_BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side)
{
    _cullFaceSide = side;
    setBit(RS_CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum function)
{
    _depthFunction = function;
    setBit(RS_DEPTH_FUNC, function != GL_LESS);
}

} // namespace engine
