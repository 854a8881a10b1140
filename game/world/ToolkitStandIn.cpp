/*
 * Each call only increments its own counter in one function-local static that the tests read;
 * RendererInit always returns true.
 */
#include "game/world/ToolkitStandIn.h"

ToolkitCallCounts& GetToolkitCallCounts()
{
    static ToolkitCallCounts s_counts;
    return s_counts;
}

bool RendererInit()
{
    ++GetToolkitCallCounts().rendererInit;
    return true;
}

void RendererShutdown()
{
    ++GetToolkitCallCounts().rendererShutdown;
}

void DeleteWorldRenderGroups()
{
    ++GetToolkitCallCounts().deleteWorldRenderGroups;
}
