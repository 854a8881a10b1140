#pragma once

// Builds the game's shader programs with fog into the engine's program
// cache. The game's shader programs replace this file; calls are counted.
void RegisterFogShaders();
int GetRegisterFogShadersCalls();
