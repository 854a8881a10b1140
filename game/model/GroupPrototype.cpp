/*
 * Reads a group prototype's member records after the active prototype body; it creates Group
 * instances.
 */
#include "game/model/GroupPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Group.h"

namespace {

// The smallest record is 13 bytes, so 26 bytes left allow at most 2 records.
constexpr uint32_t kMemberBytes = 3 * 4 + 1;

} // namespace

bool GroupPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    uint32_t count = 0;
    ReadField(file, count);
    count = BoundCount(count, file, kMemberBytes);
    _members.clear();
    _members.reserve(count);
    // A record cut by the end of the data keeps its defaults, amount -1 among them, and is still
    // appended.
    for (uint32_t i = 0; i < count; ++i) {
        GroupMember member;
        ReadField(file, member.prototypeId);
        ReadField(file, member.amount);
        ReadField(file, member.third);
        ReadField(file, member.fourth);
        _members.push_back(member);
    }
    return true;
}

std::unique_ptr<Entity> GroupPrototype::CreateInstance() const
{
    return std::make_unique<Group>();
}
