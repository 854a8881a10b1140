/*
 * Checks Group and Flare on the object model fixture. Member records name prototype ids, and the
 * group makes those members when it is created. The group keeps them as handles in its content
 * list, and the tests resolve those handles through the world. The group passes its position,
 * direction and placement on to its members. A group that lists itself as a member shows the
 * recursion bound. Flare sequence numbers are shared by all flares, so the constructor resets them
 * first.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Flare.h"
#include "game/model/FlarePrototype.h"
#include "game/model/Group.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kGroupCrate = 80;
constexpr int32_t kBarrel = 81;
constexpr int32_t kPack = 82;
constexpr int32_t kSelfish = 83;
constexpr int32_t kSpark = 84;

class GroupTest : public ObjectModelTest {
protected:
    GroupTest()
    {
        // Without this reset, flares made by earlier tests would shift the expected numbers.
        FlarePrototype::ResetSequenceNumbers();
        AddActive(PrototypeRecord("Active", kGroupCrate, "Crate"));
        AddActive(PrototypeRecord("Active", kBarrel, "Barrel"));
        // The member record with id 0 makes nothing, so Pack ends up with the crate and the barrel
        // only. Selfish names itself first, which recurses until the depth bound.
        AddRecords({
            PrototypeRecord("Group", kPack, "Pack")
                .Set("member", std::to_string(kGroupCrate) + " 1")
                .Set("member", "0 1")
                .Set("member", std::to_string(kBarrel) + " 2"),
            PrototypeRecord("Group", kSelfish, "Selfish")
                .Set("member", std::to_string(kSelfish))
                .Set("member", std::to_string(kGroupCrate)),
            PrototypeRecord("Flare", kSpark, "Spark").Set("flare_value", "17"),
        });
    }

    // Resolves each content handle through the world. The cast takes every member to be an Object.
    std::vector<Object*> Members(Group& group)
    {
        std::vector<Object*> members;
        for (uint32_t handle : group.GetContentList())
            members.push_back(static_cast<Object*>(GetEntityByHandle(handle)));
        return members;
    }
};

TEST_F(GroupTest, AClientGroupMakesItsMembersAndLeavesThemAfterOneTick)
{
    std::vector<Entity*> created;
    Group* group = nullptr;
    // CreatedDuring collects every entity made inside the lambda: the group and its two members
    // make 3.
    created = CreatedDuring([&] { group = Create<Group>(GetPrototypeById(kPack)); });
    ASSERT_NE(group, nullptr);
    const std::vector<Object*> members = Members(*group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->GetPrototype()->GetId(), kGroupCrate);
    EXPECT_EQ(members[1]->GetPrototype()->GetId(), kBarrel);
    EXPECT_EQ(created.size(), 3u);

    // A group without a server id releases itself on its first tick but leaves its members alive.
    group->HandleEvent(kEntityTick, 0, 0);
    EXPECT_TRUE(group->IsReleased());
    for (Object* member : members)
        EXPECT_FALSE(member->IsReleased());
    // A group of the server stays.
    Group* served = Create<Group>(GetPrototypeById(kPack));
    served->SetServerId(40);
    // The served group handles the tick, returning 1, but neither releases itself nor advances its
    // tick counter.
    EXPECT_EQ(served->HandleEvent(kEntityTick, 0, 0), 1);
    EXPECT_FALSE(served->IsReleased());
    EXPECT_EQ(served->GetTickCounter(), 0u);
}

TEST_F(GroupTest, MembersTakeTheGroupsPositionAndPlacement)
{
    Group* group = Create<Group>(GetPrototypeById(kPack));
    // Placing the group registers each member.
    group->HandleEvent(kEntityPlaced, 0, 0);
    for (Object* member : Members(*group))
        EXPECT_TRUE(member->IsRegistered());

    ASSERT_TRUE(group->SetWorldPosition({300.0f, -200.0f, 0.0f}, false));
    for (Object* member : Members(*group)) {
        EXPECT_FLOAT_EQ(member->GetPosition().x, 300.0f);
        EXPECT_FLOAT_EQ(member->GetPosition().y, -200.0f);
    }
    ASSERT_TRUE(group->SetDirection({0.0f, 1.0f, 0.0f}, false));
    for (Object* member : Members(*group))
        EXPECT_NEAR(member->GetAxes().x.y, 1.0f, 1e-6f);
    EXPECT_NEAR(group->GetAxes().x.y, 1.0f, 1e-6f);
    // A member deleted meanwhile is skipped.
    world->DeleteEntity(Members(*group)[0]);
    // The move still succeeds with one member handle no longer resolving.
    EXPECT_TRUE(group->SetWorldPosition({0.0f, 0.0f, 0.0f}, false));
}

TEST_F(GroupTest, AGroupAmongItsOwnMembersStopsAtTheDepthBound)
{
    std::vector<Entity*> created = CreatedDuring([&] { Create<Group>(GetPrototypeById(kSelfish)); });
    // One group and one crate per level.
    EXPECT_EQ(created.size(), 2u * Group::kMaxCreationDepth + 1u);
}

TEST_F(GroupTest, FlaresNumberThemselvesUpTo1024ThenFromZero)
{
    Flare* flare = nullptr;
    // Deleting a flare does not free its number: each new flare still takes the next number, 1 to
    // 1024.
    for (int i = 1; i <= 1024; ++i) {
        flare = Create<Flare>(GetPrototypeById(kSpark));
        ASSERT_EQ(flare->GetSequenceNumber(), i);
        world->DeleteEntity(flare);
    }
    flare = Create<Flare>(GetPrototypeById(kSpark));
    EXPECT_EQ(flare->GetSequenceNumber(), 0);
    // The flare value comes from the prototype's flare_value record.
    EXPECT_EQ(flare->GetFlareValue(), 17);
    EXPECT_EQ(Create<Flare>(GetPrototypeById(kSpark))->GetSequenceNumber(), 1);
}

} // namespace
