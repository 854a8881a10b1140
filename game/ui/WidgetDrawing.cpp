#include "game/ui/WidgetDrawing.h"

#include "game/ui/DialogItem.h"

#include "engine/2d/Node.h"
#include "engine/base/Director.h"

ItemClip::ItemClip(const DialogItem& item)
{
    engine::Rect clip = engine::Rect::ZERO;
    if (item.viewport) {
        const DialogRect& screen = item.viewport->screen;
        clip = engine::Rect(screen.x, screen.y, screen.w, screen.h);
    }
    ScissorPush(clip, _saved);
}

ItemClip::~ItemClip()
{
    ScissorPop(_saved);
}

void VisitNode(engine::Node* node)
{
    if (!node)
        return;
    engine::Director* director = engine::Director::getInstance();
    node->visit(director->getRenderer(), director->getMatrix(engine::Director::MatrixStackType::MODELVIEW), 1);
}
