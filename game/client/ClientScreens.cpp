/*
 * Holds the installed screens, falling back to a static default whose empty virtuals answer as no
 * screens.
 */
#include "game/client/ClientScreens.h"

namespace {

ClientScreens s_noClientScreens;
ClientScreens* s_clientScreens = &s_noClientScreens;

} // namespace

ClientScreens& GetClientScreens()
{
    return *s_clientScreens;
}

void InstallClientScreens(ClientScreens* screens)
{
    s_clientScreens = screens ? screens : &s_noClientScreens;
}
