/*
 * Registering fog shaders only increments a counter that the getter returns.
 */
#include "game/world/FogShadersStandIn.h"

namespace {

int s_calls = 0;

} // namespace

void RegisterFogShaders()
{
    ++s_calls;
}

int GetRegisterFogShadersCalls()
{
    return s_calls;
}
