/*
 * A group keeps its members' handles in content list 0. Its created event makes one entity per
 * member record of its prototype, and its deleted event empties that list so the members stay.
 * Placement calls and placed or group-update events reach each member before the group's own
 * handling. A group with server id 0 or -1 deletes itself on its tick.
 */
#include "game/model/Group.h"

#include "game/model/GroupPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/model/EntityWorld.h"
#include "game/model/WorldContext.h"

#include "engine/base/Log.h"

namespace {

// How deep the groups being created right now are nested.
int g_creationDepth = 0;

} // namespace

template <typename Action>
void Group::ForEachMember(Action&& action)
{
    // A copy: a member's handling may change the list.
    const std::vector<uint32_t> members = GetContentList();
    // Handles that no longer resolve are skipped, and so is the group itself, so a group that
    // lists itself does not recurse.
    for (uint32_t handle : members) {
        Entity* member = GetEntityByHandle(handle);
        if (member && member != this)
            action(*member);
    }
}

void Group::CreateMembers()
{
    EntityWorld* world = GetWorld();
    const EntityPrototype* prototype = GetPrototype();
    std::vector<uint32_t>* members = GetContents(0, 0);
    // Nothing is made without a world, a group prototype and a content list.
    if (!world || !IsGroupPrototype(prototype) || !members)
        return;
    if (g_creationDepth >= kMaxCreationDepth) {
        engine::log("Group: members of %s nested deeper than %d are not created", DebugString().c_str(),
                    kMaxCreationDepth);
        return;
    }
    // The counter stays raised for the whole loop, so any CreateMembers that runs while the loop
    // creates entities sees one level more; at kMaxCreationDepth it stops with a log line.
    ++g_creationDepth;
    for (const GroupMember& record : static_cast<const GroupPrototype*>(prototype)->GetMembers()) {
        // A record with prototype id 0 makes nothing, and an entity that fails to be created is
        // skipped without a log.
        if (record.prototypeId == 0)
            continue;
        Entity* member = world->CreateEntity(GetPrototypeById(record.prototypeId), 0);
        if (member)
            GetContents(0, 0)->push_back(member->GetHandle());
    }
    --g_creationDepth;
}

int Group::HandleEvent(int type, intptr_t a, intptr_t b)
{
    switch (type) {
    case kEntityTick:
        if (GetServerId() == 0 || GetServerId() == -1) {
            if (EntityWorld* world = GetWorld())
                world->DeleteEntity(this);
        }
        // The tick ends here and does not reach the base handling.
        return 1;
    case kEntityCreated:
        CreateMembers();
        break;
    case kEntityDeleted:
        // The members outlive their group.
        if (std::vector<uint32_t>* members = GetContents(0, 0))
            members->clear();
        break;
    case kEntityPlaced:
    case kEntityGroupUpdate:
        // Members receive the same event and arguments before the group passes it on.
        ForEachMember([type, a, b](Entity& member) { member.HandleEvent(type, a, b); });
        break;
    default:
        break;
    }
    return Active::HandleEvent(type, a, b);
}

bool Group::SetWorldPosition(const engine::Vec3& point, bool silent)
{
    ForEachMember([&](Entity& member) {
        if (member.IsObject())
            static_cast<Object&>(member).SetWorldPosition(point, silent);
    });
    return Active::SetWorldPosition(point, silent);
}

bool Group::SetOrientation(const Axes& axes, bool silent)
{
    ForEachMember([&](Entity& member) {
        if (member.IsObject())
            static_cast<Object&>(member).SetOrientation(axes, silent);
    });
    return Active::SetOrientation(axes, silent);
}

bool Group::SetDirection(const engine::Vec3& direction, bool silent)
{
    ForEachMember([&](Entity& member) {
        if (member.IsObject())
            static_cast<Object&>(member).SetDirection(direction, silent);
    });
    return Active::SetDirection(direction, silent);
}

bool Group::SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent)
{
    ForEachMember([&](Entity& member) {
        if (member.IsObject())
            static_cast<Object&>(member).SetPlacement(point, axes, silent);
    });
    return Active::SetPlacement(point, axes, silent);
}
