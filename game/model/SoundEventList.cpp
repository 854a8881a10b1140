/*
 * Reads a prototype's sound events from the file and picks one sound of a kind by weighted chance.
 */
#include "game/model/SoundEventList.h"

#include "game/base/RandomRange.h"
#include "game/model/FileFields.h"
#include "game/model/WeightedPick.h"

// A name's index is its SoundEvent::Kind value, so this order must match that enum.
const char* const SoundEventList::kKindNames[kKindCount] = {
    "none", "Shot", "Hit", "Death", "Move1", "Move2", "Idle", "Work", "Open", "Close", "On", "Off",
    "Pick", "Use",
};

void SoundEventList::Read(FileBuffer& file)
{
    ReadNamedList(file, kKindNames, kKindCount, 2 * 4, _entries, [&file](SoundEventEntry& entry) {
        // Each entry's words are read as sound, then weight.
        ReadField(file, entry.sound);
        ReadField(file, entry.weight);
    });
}

const SoundEventEntry* SoundEventList::Pick(int32_t kind) const
{
    // Counting first keeps an empty kind from using up a draw of the shared generator.
    if (WeightedPick::CountKind(_entries, kind) == 0)
        return nullptr;
    return Pick(kind, RandomDraw());
}

const SoundEventEntry* SoundEventList::Pick(int32_t kind, int draw) const
{
    // With Overrun::kLast, the last entry of the kind is chosen when float rounding leaves the
    // target above every running sum.
    return WeightedPick::Choose(_entries, kind, draw, WeightedPick::Overrun::kLast);
}
