/*
 * Names the animation kinds, reads a prototype's clips under those names, and picks a clip of a
 * kind by weight.
 */
#include "game/model/AnimationList.h"

#include "game/base/RandomRange.h"
#include "game/model/FileFields.h"
#include "game/model/WeightedPick.h"

// Each name's index is its Animation::Kind value, so this order must match the enum.
const char* const AnimationList::kKindNames[kKindCount] = {
    "none", "Stay", "Walk", "Shoot", "Death", "Open", "Close", "On", "Off", "Hit", "Dyn.Stay",
    "set_drill", "clean_drill", "drill",
};

void AnimationList::Read(FileBuffer& file)
{
    // 4 * 4 matches the four 32-bit words that the lambda reads for each entry.
    ReadNamedList(file, kKindNames, kKindCount, 4 * 4, _entries, [&file](AnimationEntry& entry) {
        ReadField(file, entry.firstFrame);
        ReadField(file, entry.lastFrame);
        ReadField(file, entry.step);
        ReadField(file, entry.weight);
    });
}

const AnimationEntry* AnimationList::Pick(int32_t kind) const
{
    const int count = WeightedPick::CountKind(_entries, kind);
    if (count == 0)
        return nullptr;
    // A single clip takes draw 0 without touching the shared generator, so the random sequence
    // advances only when a real choice exists.
    if (count == 1)
        return WeightedPick::Choose(_entries, kind, 0, WeightedPick::Overrun::kFirst);
    return Pick(kind, RandomDraw());
}

const AnimationEntry* AnimationList::Pick(int32_t kind, int draw) const
{
    return WeightedPick::Choose(_entries, kind, draw, WeightedPick::Overrun::kFirst);
}
