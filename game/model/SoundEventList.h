#pragma once

#include <cstdint>
#include <vector>

class FileBuffer;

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

    const std::vector<SoundEventEntry>& GetEntries() const { return _entries; }

private:
    std::vector<SoundEventEntry> _entries;
};
