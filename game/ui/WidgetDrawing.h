#pragma once

#include "game/render3d/RenderLayers.h"

namespace engine {
class Node;
} // namespace engine

class DialogItem;

// What the widgets' show workers share: a clip to the item's viewport for
// the life of the object (none without a viewport), and a visit of a node
// kept outside any scene.
class ItemClip {
public:
    explicit ItemClip(const DialogItem& item);
    ~ItemClip();

    ItemClip(const ItemClip&) = delete;
    ItemClip& operator=(const ItemClip&) = delete;

private:
    ScissorState _saved;
};

// Draws a node with the director's renderer and the top of the model-view
// stack; nothing for null.
void VisitNode(engine::Node* node);
