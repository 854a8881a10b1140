#include "game/model/SoundEventList.h"

#include "game/model/FileFields.h"

const char* const SoundEventList::kKindNames[kKindCount] = {
    "none", "Shot", "Hit", "Death", "Move1", "Move2", "Idle", "Work", "Open", "Close", "On", "Off",
    "Pick", "Use",
};

void SoundEventList::Read(FileBuffer& file)
{
    ReadNamedList(file, kKindNames, kKindCount, 2 * 4, _entries, [&file](SoundEventEntry& entry) {
        ReadField(file, entry.sound);
        ReadField(file, entry.weight);
    });
}
