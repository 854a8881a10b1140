#pragma once

#include <cstdint>
#include <vector>

class FileBuffer;

// Sound-event kinds, by their index among the names of the file.
namespace SoundEvent {
enum Kind : int32_t {
    kNone = 0,
    kShot = 1,
    kHit = 2,
    kDeath = 3,
    kMove1 = 4,
    kMove2 = 5,
    kIdle = 6,
    kWork = 7,
    kOpen = 8,
    kClose = 9,
    kOn = 10,
    kOff = 11,
    kPick = 12,
    kUse = 13,
};
} // namespace SoundEvent

// One sound of a prototype's sound event: a sound of the resource registry.
struct SoundEventEntry {
    int32_t kind = 0;
    int32_t sound = 0;
    int32_t weight = 0;
};

// The sound events of an active prototype, in file order.
class SoundEventList {
public:
    // Sound-event kinds by their names in the file ("none" is 0).
    static constexpr int kKindCount = 14;
    static const char* const kKindNames[kKindCount];

    // Empties the list and reads it: a count, then per entry a name and two
    // words. An entry whose name is not a kind is skipped.
    void Read(FileBuffer& file);

    // An entry of the kind chosen by weight with a draw of the shared
    // generator, even when the kind has one entry. Null (and no draw) when
    // it has none.
    const SoundEventEntry* Pick(int32_t kind) const;
    // The same choice for a given draw (0 to 32767).
    const SoundEventEntry* Pick(int32_t kind, int draw) const;

    const std::vector<SoundEventEntry>& GetEntries() const { return _entries; }

private:
    std::vector<SoundEventEntry> _entries;
};
