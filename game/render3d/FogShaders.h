#pragma once

// The game's eight shader programs in the engine's program cache: four
// common programs for textured 3D surfaces (optionally with a blend and a
// detail texture), the terrain, two sky programs and grass. All but the sky
// programs fade to the fog colour with a per-vertex distance fog.

inline constexpr const char* kShaderCommon = "ShaderCommon";
inline constexpr const char* kShaderCommonBlend = "ShaderCommonBlend";
inline constexpr const char* kShaderCommonDetail = "ShaderCommonDetail";
inline constexpr const char* kShaderCommonBlendDetail = "ShaderCommonBlendDetail";
inline constexpr const char* kShaderTerrain = "ShaderTerrain";
inline constexpr const char* kShaderSkyBox = "shader_sky_box";
inline constexpr const char* kShaderSkyBoxFog = "shader_sky_box_fog";
inline constexpr const char* kShaderGrass = "shader_grass";

// Builds the eight programs and stores them in the program cache under their
// keys, replacing the ones a previous call stored. A program that does not
// build is logged by the engine and left out.
void RegisterFogShaders();
