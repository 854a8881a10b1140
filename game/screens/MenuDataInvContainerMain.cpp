#include "game/screens/MenuDataInvContainerMain.h"

namespace DlgWrk {

MenuDataInvContainerMain* MenuDataInvContainerMainInstance = nullptr;

bool MenuDataInvContainerMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    FindDataElement(manager, "InvContainer");
    savedPage = 0;
    initialised = 1;
    return true;
}

} // namespace DlgWrk
