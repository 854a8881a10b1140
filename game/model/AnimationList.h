#pragma once

#include <cstdint>
#include <vector>

class FileBuffer;

// One animation clip of a prototype: a frame range of its model.
struct AnimationEntry {
    int32_t kind = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t step = 0;
    int32_t weight = 0;
};

// The animation clips of an active prototype, in file order; several clips
// may share a kind.
class AnimationList {
public:
    // Animation kinds by their names in the file ("none" is 0).
    static constexpr int kKindCount = 14;
    static const char* const kKindNames[kKindCount];

    // Empties the list and reads it: a count, then per entry a name and four
    // words. An entry whose name is not a kind is skipped.
    void Read(FileBuffer& file);

    const std::vector<AnimationEntry>& GetEntries() const { return _entries; }

private:
    std::vector<AnimationEntry> _entries;
};
