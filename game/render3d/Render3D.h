#pragma once

#include "game/render3d/FrameParams.h"

#include "engine/renderer/RenderState.h"

#include <GL/glew.h>

// The game's 3D view inside the engine's 2D frame. A caller opens it with
// Render3DBegin (a fog-coloured clear and the perspective pushed on the
// director's projection stack), queues instances and items (DrawQueue.h),
// runs Render3DFrame once per pass, empties the pass lists, and closes the
// view with Render3DEnd, which gives the engine its projection and render
// state back. Everything draws at once with raw GL: call it where the frame
// is to be drawn (a custom command's callback, a dialog's draw).

// The client's frame-timing slot of the 3D frame.
constexpr int kToolkitTimingSlot = 12;

// Starts the toolkit: state back to its start values, the viewport from the
// window's frame size, the material and particle scripts read, 512 draw
// items pooled. Never fails; the bool is for callers that treat false as fatal.
bool RendererInit();
// Releases the render resources, the materials, particles and the draw-item
// pool and both render-state blocks; only RendererInit makes the toolkit
// usable again.
void RendererShutdown();

void Render3DBegin(const FrameParams& params, GLbitfield clearMask);
void Render3DFrame(const FrameParams& params);
void Render3DEnd();

// What Render3DBegin makes of the caller's clipping distances: each rounded
// up to a whole number, near at least 0.01, far at least near + 1.
void ClampClipDistances(float& nearDistance, float& farDistance);

// The two render-state blocks items are drawn with; Render3DBegin sets them
// to the normal 3D states (blending off, depth test and writes on, back faces
// culled), and a caller may switch them for an overlay pass. Null before the
// first Render3DBegin and after RendererShutdown.
engine::RenderState::StateBlock* RenderStateMaterial();
engine::RenderState::StateBlock* RenderStatePlain();
// Switches both blocks to overlay drawing (no depth test, no depth writes:
// what a pass draws lies over everything drawn before it, as the sky and the
// markers do), or back to the normal 3D states. Nothing before the first
// Render3DBegin.
void Render3DSetOverlay(bool overlay);
