#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct DialogItem;

// The dialog manager's items by id, for whoever reaches a dialog by its id
// (message handlers, observers). The newest item of an id is the one found.
// The dialog framework replaces this file.
class DialogItemMap {
public:
    // The item of the id, null when no item has it.
    DialogItem* Find(int32_t id) const;
    void Insert(int32_t id, DialogItem* item);
    void Erase(int32_t id);

private:
    // Sorted by id; of one id, the newest first.
    std::vector<std::pair<int32_t, DialogItem*>> _entries;
};
