/*
 * Queues overlay drawing into one of the world render layers. The layer's render queue is pushed
 * as the renderer's current group, the label or quad is queued, and the group is popped so that
 * later commands go back to the queue that was current before.
 */
#include "game/render3d/WorldOverlayDrawing.h"

#include "game/render3d/RenderLayers.h"
#include "game/render3d/TextLabel.h"

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"

namespace {

// Runs the queueing with the layer's queue on the renderer's group stack.
template <typename Queue>
void InWorldLayer(int layer, Queue&& queue)
{
    engine::Renderer* renderer = GetRendererCached();
    // A missing renderer or a layer outside 0 to kWorldRenderLayers - 1 is ignored.
    if (!renderer || layer < 0 || layer >= kWorldRenderLayers)
        return;
    renderer->pushGroup(GetWorldRenderGroups()[static_cast<size_t>(layer)]->getRenderQueueID());
    queue(*renderer);
    renderer->popGroup();
}

} // namespace

void DrawLabelInWorldLayer(int layer, const TextLabel& label)
{
    engine::Label* node = label.GetLabel();
    if (!node)
        return;
    InWorldLayer(layer, [node](engine::Renderer& renderer) {
        engine::Director* director = engine::Director::getInstance();
        // The label is visited with the Director's current model-view matrix, so its commands are
        // queued under that transform.
        node->visit(&renderer, director->getMatrix(engine::Director::MatrixStackType::MODELVIEW), 1);
    });
}

void DrawQuadInWorldLayer(int layer, engine::QuadCommand& command)
{
    // The command is queued by reference, so the caller's command must outlive the renderer's use
    // of it.
    InWorldLayer(layer, [&command](engine::Renderer& renderer) { renderer.addCommand(&command); });
}
