/*
 * Looks up dialog items through the owning item's manager, by name or by local id. Each lookup
 * returns only live items. FindDescendant never searches below a child that is not live.
 */
#include "game/screens/FindDescendant.h"

#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"

#include <vector>

DialogItem* FindDescendant(const DialogItem& item, const std::string& itemName)
{
    std::vector<DialogItem*> children;
    item.manager->GetChildren(item.id, children);
    for (DialogItem* child : children) {
        if (child->IsLive() && child->name == itemName)
            return child;
    }
    // This loop runs only after every direct child has been checked, so a direct child of that
    // name wins over any deeper match.
    for (DialogItem* child : children) {
        if (DialogItem* found = child->IsLive() ? FindDescendant(*child, itemName) : nullptr)
            return found;
    }
    return nullptr;
}

DialogItem* FindNamedChild(DialogItem* parent, const char* name)
{
    return parent ? parent->FindChild(name) : nullptr;
}

DialogItem* FindLocalItem(const DialogItem* root, int32_t localId)
{
    if (!root || !root->manager)
        return nullptr;
    DialogItem* item = root->manager->FindItem(root->id + localId);
    return item && item->IsLive() ? item : nullptr;
}
