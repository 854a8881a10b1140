#pragma once

#include "game/render3d/RenderLayers.h"
#include "game/ui/DialogRect.h"

namespace engine {
class Node;
} // namespace engine

class DialogItem;

// What the widgets' show workers share: a clip to the item's viewport for
// the life of the object (none without a viewport), or to a rectangle of
// the window within it, and a visit of a node kept outside any scene.
class ItemClip {
public:
    explicit ItemClip(const DialogItem& item);
    ItemClip(const DialogItem& item, const DialogRect& rectangle);
    ~ItemClip();

    ItemClip(const ItemClip&) = delete;
    ItemClip& operator=(const ItemClip&) = delete;

private:
    void Push(const DialogRect& screen);

    ScissorState _saved;
};

// Draws a node with the director's renderer and the top of the model-view
// stack; nothing for null.
void VisitNode(engine::Node* node);
