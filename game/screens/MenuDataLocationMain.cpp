#include "game/screens/MenuDataLocationMain.h"

#include "game/model/ObserverDialog.h"

namespace DlgWrk {

MenuDataLocationMain* MenuDataLocationMainInstance = nullptr;

MenuDataLocationMain::MenuDataLocationMain() = default;
MenuDataLocationMain::~MenuDataLocationMain() = default;

} // namespace DlgWrk
