/*
 * Ends the run by dropping the world render groups, then asking the director to end.
 */
#include "game/client/QuitApplication.h"

#include "game/render3d/RenderLayers.h"

#include "engine/base/Director.h"

void QuitApplication()
{
    // This runs even when no director exists.
    FreeWorldRenderGroups();
    // getInstanceIfExists gives null when no director was ever made, and then there is nothing to
    // end.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->end();
}
