#include "game/model/SoundEventList.h"

#include "game/model/FileFields.h"

#include <string>

const char* const SoundEventList::kKindNames[kKindCount] = {
    "none", "Shot", "Hit", "Death", "Move1", "Move2", "Idle", "Work", "Open", "Close", "On", "Off",
    "Pick", "Use",
};

namespace {

// A name, sound number and weight.
constexpr uint32_t kMinEntryBytes = 4 + 2 * 4;

} // namespace

void SoundEventList::Read(FileBuffer& file)
{
    _entries.clear();
    uint32_t count = 0;
    ReadField(file, count);
    count = BoundCount(count, file, kMinEntryBytes);
    _entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!ReadFileText(file, name))
            return;
        SoundEventEntry entry;
        ReadField(file, entry.sound);
        ReadField(file, entry.weight);
        entry.kind = FindNameIndex(kKindNames, kKindCount, name);
        if (entry.kind >= 0)
            _entries.push_back(entry);
    }
}
