/*
 * Defines the restore screen's global and binds its items and restore button from an opened root.
 */
#include "game/screens/MenuDataRestoreMain.h"

#include "game/screens/FindDescendant.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"

namespace DlgWrk {

MenuDataRestoreMain* MenuDataRestoreMainInstance = nullptr;

void MenuDataRestoreMain::Bind(DialogItem* rootItem)
{
    items.Bind(rootItem);
    // The shared requirement items are bound first; a missing "Restore" child leaves restore null.
    DialogItem* button = FindNamedChild(rootItem, "Restore");
    restore = button ? button->AsButton() : nullptr;
}

} // namespace DlgWrk
