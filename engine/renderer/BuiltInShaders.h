#pragma once

// GLSL sources of the engine's built-in programs (without a version line; the
// program adds the engine's preamble of built-in uniforms in front of each).
// The program cache pairs them into programs under their keys. Sources of the
// lighting programs expect the light-count macros in front of them.

namespace engine::shaders {

// Vertex stages.
extern const char* const kPositionTextureColorVert;      // model-view-projection
extern const char* const kPositionTextureColorNoMVPVert; // projection only: positions arrive transformed
extern const char* const kPositionColorVert;
extern const char* const kPositionColorTexAsPointsizeVert;
extern const char* const kPositionTextureVert;
extern const char* const kPositionUColorVert;
extern const char* const kPositionLengthTextureColorVert;
extern const char* const k3DPositionTextureVert;
extern const char* const k3DSkinPositionTextureVert;
extern const char* const k3DPositionNormalTextureVert;
extern const char* const k3DSkinPositionNormalTextureVert;
extern const char* const k3DParticleVert;
extern const char* const k3DSkyboxVert;
extern const char* const k3DTerrainVert;
extern const char* const kCameraClearVert;

// Fragment stages.
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionTextureColorAlphaTestFrag;
extern const char* const kPositionColorFrag;
extern const char* const kPositionTextureFrag;
extern const char* const kPositionTextureUColorFrag;
extern const char* const kPositionTextureA8ColorFrag;
extern const char* const kPositionLengthTextureColorFrag;
extern const char* const kLabelDistanceFieldNormalFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kUIGrayScaleFrag;
extern const char* const kLabelNormalFrag;
extern const char* const kLabelOutlineFrag;
extern const char* const k3DColorFrag;
extern const char* const k3DColorTextureFrag;
extern const char* const k3DColorNormalFrag;
extern const char* const k3DColorNormalTextureFrag;
extern const char* const k3DParticleTextureFrag;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DSkyboxFrag;
extern const char* const k3DTerrainFrag;
extern const char* const kCameraClearFrag;

} // namespace engine::shaders
