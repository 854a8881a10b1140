#include "game/model/AnimationList.h"

#include "game/model/FileFields.h"

const char* const AnimationList::kKindNames[kKindCount] = {
    "none", "Stay", "Walk", "Shoot", "Death", "Open", "Close", "On", "Off", "Hit", "Dyn.Stay",
    "set_drill", "clean_drill", "drill",
};

void AnimationList::Read(FileBuffer& file)
{
    ReadNamedList(file, kKindNames, kKindCount, 4 * 4, _entries, [&file](AnimationEntry& entry) {
        ReadField(file, entry.firstFrame);
        ReadField(file, entry.lastFrame);
        ReadField(file, entry.step);
        ReadField(file, entry.weight);
    });
}
