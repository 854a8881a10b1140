/*
 * Gives the one toolkit state, built on first call and kept for the process.
 */
#include "game/render3d/ToolkitState.h"

ToolkitState& Toolkit()
{
    static ToolkitState s_state;
    return s_state;
}
