#pragma once

#include <string>

class DialogItem;

// The first live item of that name in the tree below the item: its direct
// children first, then theirs, depth first. Null when there is none.
DialogItem* FindDescendant(const DialogItem& item, const std::string& itemName);
// The named direct child of the parent; null without either.
DialogItem* FindNamedChild(DialogItem* parent, const char* name);
