#include "game/screens/MenuDataInvCargoMain.h"

namespace DlgWrk {

MenuDataInvCargoMain* MenuDataInvCargoMainInstance = nullptr;

bool MenuDataInvCargoMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    FindDataElement(manager, "InvCargo");
    savedPage = 0;
    initialised = 1;
    return true;
}

} // namespace DlgWrk
