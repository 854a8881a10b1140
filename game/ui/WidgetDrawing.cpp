#include "game/ui/WidgetDrawing.h"

#include "game/ui/DialogItem.h"

#include "engine/2d/Node.h"
#include "engine/base/Director.h"

ItemClip::ItemClip(const DialogItem& item)
{
    engine::Rect clip = engine::Rect::ZERO;
    if (item.viewport) {
        // The clip goes where VisitNode draws: under the model-view's
        // translation (y from the top, so against the GL one).
        const DialogRect& screen = item.viewport->screen;
        clip = engine::Rect(screen.x, screen.y, screen.w, screen.h);
        if (const engine::Director* director = engine::Director::getInstanceIfExists()) {
            const engine::Mat4& shift = director->getMatrix(engine::Director::MatrixStackType::MODELVIEW);
            clip.origin.x += shift.m[12];
            clip.origin.y -= shift.m[13];
        }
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
