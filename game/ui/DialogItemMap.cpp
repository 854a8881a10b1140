#include "game/ui/DialogItemMap.h"

#include <algorithm>

namespace {

bool IdBelow(const std::pair<int32_t, DialogItem*>& entry, int32_t id)
{
    return entry.first < id;
}

} // namespace

DialogItem* DialogItemMap::Find(int32_t id) const
{
    const auto found = std::lower_bound(_entries.begin(), _entries.end(), id, IdBelow);
    return found != _entries.end() && found->first == id ? found->second : nullptr;
}

void DialogItemMap::Insert(int32_t id, DialogItem* item)
{
    _entries.insert(std::lower_bound(_entries.begin(), _entries.end(), id, IdBelow), {id, item});
}

void DialogItemMap::Erase(int32_t id)
{
    const auto found = std::lower_bound(_entries.begin(), _entries.end(), id, IdBelow);
    if (found != _entries.end() && found->first == id)
        _entries.erase(found);
}
