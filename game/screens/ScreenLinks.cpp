/*
 * Looks up dialogs by name through the manager's open roots, or takes an item directly, and then
 * forwards events, sets check or show flags, or reads a list's selection. Each helper returns
 * kNotHandled, -1 or null, or does nothing, when its target is absent.
 */
#include "game/screens/ScreenLinks.h"

#include "game/screens/FindDescendant.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"

namespace {

DialogItem* openRoot(DialogManager& manager, const char* dialog)
{
    DialogInfo* info = manager.GetDialogInfo(dialog);
    DialogItem* root = info ? info->openRoot : nullptr;
    // A root that exists but is not live is treated as closed.
    return root && root->IsLive() ? root : nullptr;
}

} // namespace

int32_t PassKeyToGame(DialogManager& manager, intptr_t key, intptr_t p)
{
    DialogItem* root = openRoot(manager, "Game");
    return root ? root->Call(kEventKeyDown, key, p) : kNotHandled;
}

void SetDialogButtonChecked(DialogManager& manager, const char* dialog, const char* button, bool checked)
{
    DialogItem* item = FindNamedChild(openRoot(manager, dialog), button);
    DialogButton* shown = item ? item->AsButton() : nullptr;
    if (!shown)
        return;
    if (checked)
        shown->SetChecked();
    else
        shown->ClearChecked();
}

int32_t PassPointerToToolTips(DialogItem* toolTips, intptr_t code, intptr_t p)
{
    if (code != kEventPointerEntered && code != kEventPointerLeft)
        return kNotHandled;
    // The worker gets kEventReport, with the pointer code as its first argument and p passed on
    // unchanged.
    return toolTips && toolTips->IsLive() && toolTips->worker ? toolTips->worker(toolTips, kEventReport, code, p)
                                                              : kNotHandled;
}

void SetItemShown(DialogItem* item, bool shown)
{
    // Showing sets both the visible and the enabled flag, and hiding clears both.
    constexpr uint32_t kShown = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    if (item)
        item->flags = shown ? item->flags | kShown : item->flags & ~kShown;
}

DialogList* AsDialogList(DialogItem* item)
{
    // The item's type tag is checked before the cast, so any other kind gives null.
    return item && item->GetType() == DialogItem::kKindList ? static_cast<DialogList*>(item) : nullptr;
}

int32_t ChosenRow(const DialogList* list)
{
    // A selection of -1, or one at or past the row count, e.g. 5 in a 5-row list, comes back as
    // -1.
    return list && list->GetSelected() >= 0 && list->GetSelected() < list->GetRowCount() ? list->GetSelected() : -1;
}
