/*
 * Defines the hero parameters screen's global and its constructor and destructor, here where
 * ObserverDialog is complete for the unique_ptr members.
 */
#include "game/screens/MenuDataParamsHeroMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance = nullptr;

MenuDataParamsHeroMain::MenuDataParamsHeroMain() = default;
MenuDataParamsHeroMain::~MenuDataParamsHeroMain() = default;

} // namespace DlgWrk
