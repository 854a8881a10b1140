#pragma once

#include <cstdint>
#include <vector>

class FileBuffer;

// Animation kinds, by their index among the names of the file.
namespace Animation {
enum Kind : int32_t {
    kNone = 0,
    kStay = 1,
    kWalk = 2,
    kShoot = 3,
    kDeath = 4,
    kOpen = 5,
    kClose = 6,
    kOn = 7,
    kOff = 8,
    kHit = 9,
    kDynStay = 10,
    kSetDrill = 11,
    kCleanDrill = 12,
    kDrill = 13,
};
} // namespace Animation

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

    // A clip of the kind chosen by weight with a draw of the shared
    // generator; the only clip of a kind is taken without a draw. Null (and
    // no draw) when the kind has no clip.
    const AnimationEntry* Pick(int32_t kind) const;
    // The same choice for a given draw (0 to 32767).
    const AnimationEntry* Pick(int32_t kind, int draw) const;

    const std::vector<AnimationEntry>& GetEntries() const { return _entries; }

private:
    std::vector<AnimationEntry> _entries;
};
