#include "game/screens/MenuDataRestoreMain.h"

#include "game/screens/FindDescendant.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"

namespace DlgWrk {

MenuDataRestoreMain* MenuDataRestoreMainInstance = nullptr;

namespace {

DialogText* textChild(DialogItem* parent, const char* name)
{
    DialogItem* item = FindNamedChild(parent, name);
    return item ? item->AsText() : nullptr;
}

} // namespace

void MenuDataRestoreMain::Bind(DialogItem* rootItem)
{
    root = rootItem;
    manager = rootItem ? rootItem->manager : nullptr;
    toolTips = FindNamedChild(rootItem, "ToolTips");
    needMoney = textChild(rootItem, "NeedMoney");
    needMoney1 = textChild(rootItem, "NeedMoney1");
    needEngineering = textChild(rootItem, "NeedEngineering");
    patterns = BindRequirementPatterns(rootItem);
    rows = BindRequirementRows(rootItem);
    DialogItem* button = FindNamedChild(rootItem, "Restore");
    restore = button ? button->AsButton() : nullptr;
}

} // namespace DlgWrk
