/*
 * Converts a y between top-left and bottom-left origins by subtracting it from the visible height.
 */
#include "game/world/FlipYStandIn.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"

float FlipY(float y)
{
    engine::Director* director = engine::Director::getInstance();
    if (const engine::GLView* view = director->getOpenGLView())
        return view->getFrameSize().height - y;
    // Without a GL view, the director's window height is used.
    return director->getWinSize().height - y;
}
