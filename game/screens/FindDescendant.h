#pragma once

#include <cstdint>
#include <string>

class DialogItem;

// The first live item of that name in the tree below the item: its direct
// children first, then theirs, depth first. Null when there is none.
DialogItem* FindDescendant(const DialogItem& item, const std::string& itemName);
// The named direct child of the parent; null without either.
DialogItem* FindNamedChild(DialogItem* parent, const char* name);
// The live item of a dialog by its local id (its id less the root's); null
// without a root or such an item.
DialogItem* FindLocalItem(const DialogItem* root, int32_t localId);
