/*
 * Defines the game panel's global and loads its dialog data once. After the first call, Init
 * returns true at once. The first call reads the "Game" data element and loads the commands and
 * action animations. Each zone player's animation is loaded from the same "AnimationZones" entry
 * with Menu_Game_Animation. Init also sets chat channel 2.
 */
#include "game/screens/MenuDataGameMain.h"

#include "game/screens/ScreenWorkers.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataGameMain* MenuDataGameMainInstance = nullptr;

MenuDataGameMain::MenuDataGameMain() = default;

MenuDataGameMain::~MenuDataGameMain() = default;

bool MenuDataGameMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    const tinyxml2::XMLElement* element = FindDataElement(manager, "Game");
    LoadAnimation(commands, element, "AnimationCommands", "Menu_Game_Animation", Menu_Game_Animation);
    LoadAnimation(action, element, "AnimationAction", "Menu_Game_Animation", Menu_Game_Animation);
    for (DialogAnimation& zone : zones)
        LoadAnimation(zone, element, "AnimationZones", "Menu_Game_Animation", Menu_Game_Animation);
    chatChannel = 2;
    initialised = 1;
    return true;
}

} // namespace DlgWrk
