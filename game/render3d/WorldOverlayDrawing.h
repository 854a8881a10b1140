#pragma once

namespace engine {
class QuadCommand;
}
class TextLabel;

// Queues overhead labels and pictures into one of the six world render
// layers, which SubmitWorldRenderGroups draws after the 3D pass. Nothing
// happens without a renderer or for a layer out of range.
void DrawLabelInWorldLayer(int layer, const TextLabel& label);
void DrawQuadInWorldLayer(int layer, engine::QuadCommand& command);
