#include "game/screens/MenuDataCraftMain.h"

#include "game/model/ObserverDialog.h"
#include "game/screens/FindDescendant.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"

namespace DlgWrk {

MenuDataCraftMain* MenuDataCraftMainInstance = nullptr;

MenuDataCraftMain::MenuDataCraftMain() = default;
MenuDataCraftMain::~MenuDataCraftMain() = default;

namespace {

DialogText* textChild(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsText() : nullptr;
}

DialogImage* imageChild(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsImage() : nullptr;
}

} // namespace

void MenuDataCraftMain::Bind(DialogItem* rootItem)
{
    root = rootItem;
    manager = rootItem ? rootItem->manager : nullptr;
    toolTips = FindNamedChild(rootItem, "ToolTips");
    needMoney = textChild(rootItem, "NeedMoney");
    needMoney1 = textChild(rootItem, "NeedMoney1");
    needEngineering = textChild(rootItem, "NeedEngineering");
    patterns = BindRequirementPatterns(rootItem);
    DialogItem* design = FindNamedChild(rootItem, "SlotDesign");
    designPicture = imageChild(design, "Slot");
    designFrame = imageChild(design, "State");
    DialogItem* made = FindNamedChild(rootItem, "SlotItem");
    result = {imageChild(made, "Slot"), imageChild(made, "State"), textChild(made, "Amount")};
    rows = BindRequirementRows(rootItem);
    DialogItem* button = FindNamedChild(rootItem, "Craft");
    craft = button ? button->AsButton() : nullptr;
}

} // namespace DlgWrk
