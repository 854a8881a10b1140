#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class DialogItem;

// The live items by id: (id, item) pairs sorted by id and searched by
// bisection. An id inserted twice keeps both entries, the newest first, so
// that Find gives the newest item of an id.
class DialogItemMap {
public:
    DialogItem* Find(int32_t id) const;
    void Insert(int32_t id, DialogItem* item);
    // Removes that item's own entry; nothing when it has none.
    void Erase(int32_t id, const DialogItem* item);
    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }
    // The lowest id from -2147483648 upward that no entry holds; 0 when every
    // one up to -2 is taken (-1 means "not numbered").
    int32_t FindFreeId() const;

private:
    std::vector<std::pair<int32_t, DialogItem*>> _entries;
};
