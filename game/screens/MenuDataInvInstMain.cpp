#include "game/screens/MenuDataInvInstMain.h"

namespace DlgWrk {

MenuDataInvInstMain* MenuDataInvInstMainInstance = nullptr;

bool MenuDataInvInstMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    FindDataElement(manager, "InvInst");
    savedPage = 0;
    initialised = 1;
    return true;
}

} // namespace DlgWrk
