#pragma once

// The 3D toolkit's start, shutdown and render-layer release as the start-up
// code calls them; the toolkit itself replaces this file. Each call is
// counted for the tests.

// Starts the toolkit; true.
bool RendererInit();
// Releases the toolkit's render resources.
void RendererShutdown();
// Deletes the six world render-layer groups.
void DeleteWorldRenderGroups();

struct ToolkitCallCounts {
    int rendererInit = 0;
    int rendererShutdown = 0;
    int deleteWorldRenderGroups = 0;
};
ToolkitCallCounts& GetToolkitCallCounts();
