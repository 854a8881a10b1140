#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/model/Item.h"
#include "game/client/Interface.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using game::testing::InGameTest;

namespace {

constexpr uint32_t kGun = 20;
constexpr uint32_t kSpareGun = 21;
constexpr uint32_t kRaider = 30;
// Longer than any test runs, in 40 ms ticks.
constexpr uint16_t kLongReload = 0xFFFF;
// The entity-change mask bit of the robot's energy (parameter 8).
constexpr uint32_t kChangeEnergy = 0x8;

// The player's robot with a blaster in each weapon slot (8 and 9), the
// energy to fire them, and a raider two cells away, within their reach.
class FiringInGame : public InGameTest {
protected:
    bool EnterWithTwoGuns()
    {
        ScriptPlayer();
        ScriptItem(kGun, game::testing::kBlaster, In(kRobot, 1, 8));
        ScriptItem(kSpareGun, game::testing::kBlaster, In(kRobot, 1, 9));
        ScriptRobot(kRaider, At(kRobotCellX + 2, kRobotCellY), "Raider");
        if (!EnterGame() || !Find(kGun) || !Find(kSpareGun) || !Find(kRaider))
            return false;
        EntityChangedMessage changed;
        changed.entityId = kRobot;
        netkit::BitStream energy;
        energy.Write(uint16_t{100});
        netkit::BitStream out;
        changed.Write(out, kChangeEnergy, 0, &energy);
        server.Send(out, address);
        return Settle();
    }

    Item* Weapon(uint32_t id) { return static_cast<Item*>(Find(id)); }

    // The shots the server received, in order: whether each was the weapon
    // of slot 8 (the message's second-weapon bit).
    std::vector<bool> Shots() const
    {
        std::vector<bool> slots;
        for (const auto& message : server.MessagesWithId(UseWeaponRequest::kId)) {
            UseWeaponRequest shot;
            if (message.Read(shot) && shot.targetId == kRaider)
                slots.push_back(shot.secondWeapon);
        }
        return slots;
    }

    bool FramesUntilShots(size_t count)
    {
        return FramesUntil([&] { return Shots().size() >= count; });
    }

    template <typename Message>
    void SendWeapon(uint32_t weaponId)
    {
        Message message;
        message.itemId = weaponId;
        Send(message);
    }
};

} // namespace

// Auto-fire on an attacked unit passes over a weapon that reloads, sends one
// shot at a time, the next only after the server answered the last, and
// takes the first weapon again once the server says it has reloaded.
TEST_F(FiringInGame, AutoFireWaitsForEachAnswerAndPassesOverAReloadingWeapon)
{
    ASSERT_TRUE(EnterWithTwoGuns());
    Weapon(kGun)->SetCooldown(kLongReload);
    client().interface.SetAttackTarget(Find(kRaider));
    client().interface.autoFire = 1;

    ASSERT_TRUE(FramesUntilShots(1));
    EXPECT_EQ(Shots(), std::vector<bool>{false});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shots().size(), 1u);

    // The answer sets the spare gun's own short reload and frees the next
    // shot, again from the spare gun.
    SendWeapon<AttackConfirmMessage>(kSpareGun);
    ASSERT_TRUE(FramesUntilShots(2));
    EXPECT_EQ(Shots(), (std::vector<bool>{false, false}));
    EXPECT_NE(Weapon(kGun)->GetCooldown(), 0);

    // The first gun is ready again: it is chosen first.
    SendWeapon<WeaponReloadedMessage>(kGun);
    SendWeapon<AttackConfirmMessage>(kSpareGun);
    ASSERT_TRUE(FramesUntilShots(3));
    EXPECT_EQ(Shots(), (std::vector<bool>{false, false, true}));
}
