#pragma once

#include "engine/math/Rect.h"

#include <array>
#include <cstdint>

namespace engine {
class GroupCommand;
class Renderer;
} // namespace engine

// What the 2D side of the game uses of the 3D toolkit: the engine renderer,
// the six world render layers and the scissor clip of dialogs. The toolkit
// draws at once, at the caller's point in the frame: SubmitWorldRenderGroups
// and ScissorPush make the renderer draw what it has queued, so neither is
// called from inside the renderer's own pass.

constexpr int kWorldRenderLayers = 6;

// The director's renderer; null without a director.
engine::Renderer* GetRendererCached();

// Six group commands, made together on first use, each with its own render
// queue. A caller pushes a layer's queue id on the renderer's group stack,
// queues its sprites and labels, and pops it.
const std::array<engine::GroupCommand*, kWorldRenderLayers>& GetWorldRenderGroups();
// Queues the six layers in index order (all of global order 0, after the
// other commands of that order) and makes the renderer draw now.
void SubmitWorldRenderGroups();
// Deletes the six layers; the next GetWorldRenderGroups makes new ones.
void FreeWorldRenderGroups();

// The director has a GL view: textures, labels and text fields can be made.
// Without one (tools, the loading task, tests without a window) pictures and
// texts stay empty.
bool HasRenderContext();

// visible height - y: a top-left based y in the engine's bottom-left terms.
float FlipY(float y);

// What ScissorPush saved for its ScissorPop.
struct ScissorState {
    engine::Rect saved;
    bool wasEnabled = false;
};

// Clips to the rectangle (x, y, width, height in points, y from the top),
// after drawing what is queued. The zero rectangle clips nothing and changes
// nothing.
void ScissorPush(const engine::Rect& rect, ScissorState& state);
// Puts back the scissor box and switch the matching push found.
void ScissorPop(const ScissorState& state);
