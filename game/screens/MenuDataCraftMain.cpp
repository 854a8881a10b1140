/*
 * Defines the craft screen's global and binds its items from a dialog root. Bind rebuilds the
 * requirement rows first. It then takes the "Slot" and "State" images of "SlotDesign", and the
 * images and the "Amount" text of "SlotItem" as the result row. Finally it takes the "Craft"
 * button, which stays null if that item is missing.
 */
#include "game/screens/MenuDataCraftMain.h"

#include "game/client/ObserverDialog.h"
#include "game/screens/FindDescendant.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"

namespace DlgWrk {

MenuDataCraftMain* MenuDataCraftMainInstance = nullptr;

MenuDataCraftMain::MenuDataCraftMain() = default;
MenuDataCraftMain::~MenuDataCraftMain() = default;

void MenuDataCraftMain::Bind(DialogItem* rootItem)
{
    items.Bind(rootItem);
    DialogItem* design = FindNamedChild(rootItem, "SlotDesign");
    designPicture = FindChildImage(design, "Slot");
    designFrame = FindChildImage(design, "State");
    DialogItem* made = FindNamedChild(rootItem, "SlotItem");
    result = {FindChildImage(made, "Slot"), FindChildImage(made, "State"), FindChildText(made, "Amount")};
    DialogItem* button = FindNamedChild(rootItem, "Craft");
    craft = button ? button->AsButton() : nullptr;
}

} // namespace DlgWrk
