/*
 * Scissor clipping for the widgets' drawing, and drawing of nodes kept outside any scene. Each
 * ItemClip pushes a scissor in its constructor and pops it in its destructor through _saved, so
 * clips nest with C++ scope and must end in reverse order of creation.
 */
#include "game/ui/WidgetDrawing.h"

#include "game/ui/DialogItem.h"

#include "engine/2d/Node.h"
#include "engine/base/Director.h"

#include <algorithm>

ItemClip::ItemClip(const DialogItem& item)
{
    // Without a viewport a zero rectangle is still pushed, so the destructor's unconditional pop
    // always has a matching push.
    if (item.viewport)
        Push(item.viewport->screen);
    else
        ScissorPush(engine::Rect::ZERO, _saved);
}

ItemClip::ItemClip(const DialogItem& item, const DialogRect& rectangle)
{
    DialogRect screen = rectangle;
    if (item.viewport) {
        const DialogRect& view = item.viewport->screen;
        // Intersects the rectangle with the viewport: a rectangle at x 10, w 100 inside a view at
        // x 50, w 30 gives x 50, w 30.
        const float right = std::min(screen.x + screen.w, view.x + view.w);
        const float bottom = std::min(screen.y + screen.h, view.y + view.h);
        screen.x = std::max(screen.x, view.x);
        screen.y = std::max(screen.y, view.y);
        screen.w = right - screen.x;
        screen.h = bottom - screen.y;
    }
    // A clip of nothing would clip nothing: one pixel instead.
    screen.w = std::max(screen.w, 1.0f);
    screen.h = std::max(screen.h, 1.0f);
    Push(screen);
}

void ItemClip::Push(const DialogRect& screen)
{
    // The clip goes where VisitNode draws: under the model-view's
    // translation (y from the top, so against the GL one).
    engine::Rect clip(screen.x, screen.y, screen.w, screen.h);
    // Without a director the rectangle is pushed unshifted.
    if (const engine::Director* director = engine::Director::getInstanceIfExists()) {
        const engine::Mat4& shift = director->getMatrix(engine::Director::MatrixStackType::MODELVIEW);
        clip.origin.x += shift.m[12];
        clip.origin.y -= shift.m[13];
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
