/*
 * Keeps (id, item) pairs in a vector sorted by id and searched by binary search. Equal ids may sit
 * side by side, so Erase matches the item pointer as well.
 */
#include "game/ui/DialogItemMap.h"

#include <algorithm>
#include <limits>

namespace {

using Entry = std::pair<int32_t, DialogItem*>;

bool idBelow(const Entry& entry, int32_t id)
{
    return entry.first < id;
}

} // namespace

DialogItem* DialogItemMap::Find(int32_t id) const
{
    auto found = std::lower_bound(_entries.begin(), _entries.end(), id, idBelow);
    return found != _entries.end() && found->first == id ? found->second : nullptr;
}

void DialogItemMap::Insert(int32_t id, DialogItem* item)
{
    // Inserting at lower_bound places a new entry before any existing entries with the same id.
    _entries.insert(std::lower_bound(_entries.begin(), _entries.end(), id, idBelow), Entry(id, item));
}

void DialogItemMap::Erase(int32_t id, const DialogItem* item)
{
    for (auto entry = std::lower_bound(_entries.begin(), _entries.end(), id, idBelow);
         entry != _entries.end() && entry->first == id; ++entry) {
        if (entry->second == item) {
            _entries.erase(entry);
            return;
        }
    }
}

// Returns the first id from INT32_MIN upward that is not in the map, found in one pass over the
// sorted entries. For example, entries INT32_MIN and INT32_MIN+1 give INT32_MIN+2, and a run
// reaching -1 gives 0.
int32_t DialogItemMap::FindFreeId() const
{
    constexpr int32_t kNotNumbered = -1;
    int32_t candidate = std::numeric_limits<int32_t>::min();
    for (const Entry& entry : _entries) {
        if (entry.first > candidate || candidate == kNotNumbered)
            break;
        if (entry.first == candidate)
            ++candidate;
    }
    return candidate == kNotNumbered ? 0 : candidate;
}
