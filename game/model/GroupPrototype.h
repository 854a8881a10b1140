#pragma once

#include "game/model/ActivePrototype.h"

#include <bit>
#include <vector>

// One entity a group makes (prototype id 0: none) and the amount that
// requirement checks read. In a robot's equipment list the amount is the
// slot (-1: any), the third value the chance as a float's bits and the
// fourth the creation argument.
struct GroupMember {
    int32_t prototypeId = 0;
    int32_t amount = -1;
    int32_t third = 0;
    uint8_t fourth = 0;

    float Chance() const { return std::bit_cast<float>(third); }
};

// The template of a group: its member records. Requirement lists of robots
// are group prototypes too.
class GroupPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kGroup);

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    const std::vector<GroupMember>& GetMembers() const { return _members; }

private:
    std::vector<GroupMember> _members;
};

// Whether the prototype is a group's (null is not).
inline bool IsGroupPrototype(const EntityPrototype* prototype)
{
    return prototype && (prototype->KindCode() & 0xFFFF0000u) == GroupPrototype::kCode;
}
