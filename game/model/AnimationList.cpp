#include "game/model/AnimationList.h"

#include "game/model/FileFields.h"

#include <string>

const char* const AnimationList::kKindNames[kKindCount] = {
    "none", "Stay", "Walk", "Shoot", "Death", "Open", "Close", "On", "Off", "Hit", "Dyn.Stay",
    "set_drill", "clean_drill", "drill",
};

namespace {

// A name, first frame, last frame, step and weight.
constexpr uint32_t kMinEntryBytes = 4 + 4 * 4;

} // namespace

void AnimationList::Read(FileBuffer& file)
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
        AnimationEntry entry;
        ReadField(file, entry.firstFrame);
        ReadField(file, entry.lastFrame);
        ReadField(file, entry.step);
        ReadField(file, entry.weight);
        entry.kind = FindNameIndex(kKindNames, kKindCount, name);
        if (entry.kind >= 0)
            _entries.push_back(entry);
    }
}
