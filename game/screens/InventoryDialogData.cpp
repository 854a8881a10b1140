/*
 * Initialises an inventory screen's data only once: it caches the layout element and zeroes the
 * saved page.
 */
#include "game/screens/InventoryDialogData.h"

namespace DlgWrk {

bool InventoryDialogData::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    FindDataElement(manager, _dialogName);
    savedPage = 0;
    initialised = 1;
    return true;
}

} // namespace DlgWrk
