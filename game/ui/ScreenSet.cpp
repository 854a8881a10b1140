/*
 * Holds the installed screen set; installing null, or nothing, falls back to a do-nothing default.
 */
#include "game/ui/ScreenSet.h"

namespace {

ScreenSet s_noScreens;
ScreenSet* s_screens = &s_noScreens;

} // namespace

ScreenSet& GetScreenSet()
{
    return *s_screens;
}

void InstallScreenSet(ScreenSet* screens)
{
    s_screens = screens ? screens : &s_noScreens;
}
