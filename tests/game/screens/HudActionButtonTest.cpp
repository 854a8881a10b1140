/*
 * Checks the HUD's action button. From the cell under the robot, the robot's timed activity and
 * the fire target, the HUD picks an action code with a text and tooltip, and the E key acts on it.
 * Each test sets the world up, then Code() ticks once and reads hud().actionCode, so every change
 * is seen only after a tick.
 */
#include "game/screens/HudActionButton.h"

#include "game/model/LayerGrid.h"
#include "game/world/NationList.h"

#include "tests/game/screens/HudFixture.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <functional>
#include <utility>

namespace {

// The key code sent for E; the two cell constants are the flags SetCell writes under the robot.
constexpr int32_t kKeyE = 128;
constexpr uint32_t kRepairCell = 0x04;
constexpr uint32_t kUpgradeCell = 0x100;

// The robot stands in a cell whose flags the test sets, in a world of
// nation 3; nation 3 is the robot's friend, nation 1 is not.
class HudActionTest : public hud_testing::HudTest {
protected:
    HudActionTest()
    {
        tinyxml2::XMLDocument document;
        document.Parse(R"(<Nations><Nation Id="0" Name="Zero"/><Nation Id="1" Name="One"/>
            <Nation Id="2" Name="Two"/><Nation Id="3" Name="Three"/></Nations>)");
        manager.GetNations().Load(document.FirstChildElement("Nations"));
        // The value 3.0 matches the nation with Id 3 in the list above; the foreign-nation test
        // sets 1.0 through the same parameter.
        robot->SetParam(0x20000000, 3.0, false);
        EXPECT_TRUE(Open());
    }

    void SetCell(uint32_t flags)
    {
        LayerGrid& grid = world->GetLayerGrid();
        // Cell (0, 0) is where the robot stands. A null cell ends only this helper, since ASSERT
        // returns from the function it is in.
        uint32_t* cell = grid.GetCellAtWorld(0, 0);
        ASSERT_NE(cell, nullptr);
        *cell = flags;
    }

    int32_t Code()
    {
        // One tick lets the HUD recompute the code from the current state.
        Tick();
        return hud().actionCode;
    }

    std::string ActionText() { return hud().items.actionText->AsText()->GetShownText(); }

    std::string CurrentActionFrame()
    {
        const DialogAnimationFrame* frame = hud().data.action.GetCurrentFrame();
        // Empty when no animation frame is current.
        return frame ? frame->name : std::string();
    }

    void PressE() { Root()->Call(kEventKeyDown, kKeyE); }
};

TEST_F(HudActionTest, AFriendlyRepairCellOpensAndClosesTheRepair)
{
    SetCell(kRepairCell);
    // A friendly nation's repair cell gives code 7; while the Repair dialog is open the code is 8,
    // and E toggles between the two.
    EXPECT_EQ(Code(), 7);
    EXPECT_EQ(ActionText(), "game_action_repair");
    EXPECT_EQ(Tooltip(hud().items.action), "tooltip_action_repair");
    PressE();
    EXPECT_TRUE(client.dialogManager.IsOpen("Repair"));
    EXPECT_EQ(Code(), 8);
    PressE();
    EXPECT_FALSE(client.dialogManager.IsOpen("Repair"));
    EXPECT_EQ(Code(), 7);

    SetCell(kUpgradeCell);
    EXPECT_EQ(Code(), 9);
}

TEST_F(HudActionTest, AForeignNationsRepairCellOffersNothing)
{
    // Nation 1 is not a friend, so the same cell offers nothing (code 0).
    robot->SetParam(0x20000000, 1.0, false);
    SetCell(kRepairCell);
    EXPECT_EQ(Code(), 0);
}

TEST_F(HudActionTest, ActivityDecidesFirst)
{
    SetCell(kRepairCell);
    interface().adminUnlocked = 1;
    Entity* other = Place(kOtherRobotId, engine::Vec3(100.0f, 0.0f, 0.0f), 60);
    interface().fireTarget = other->GetHandle();
    // A timed teleportation wins over the admin right, the fire target and the repair cell;
    // extraction gives 4 with the cancel tooltip.
    robot->SetTimedState(Robot::kTeleportation, 100);
    EXPECT_EQ(Code(), 6);
    robot->SetTimedState(Robot::kExtraction, 100);
    EXPECT_EQ(Code(), 4);
    EXPECT_EQ(Tooltip(hud().items.action), "tooltip_extract_cancel");

    // The administrator may unmount any robot, before the cell's offer.
    robot->SetTimedState(Robot::kNoState, 0);
    // A target moved 5000 units away still gives 11, so the admin's unmount ignores the reach
    // limit the next test shows.
    static_cast<Object*>(other)->SetWorldPosition(engine::Vec3(5000.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(Code(), 11);
    // A wreck to restore comes first.
    Entity* wreck = Place(kWreckId, engine::Vec3(100.0f, 0.0f, 0.0f), 61);
    interface().fireTarget = wreck->GetHandle();
    EXPECT_EQ(Code(), 12);
    EXPECT_EQ(ActionText(), "game_action_repair");
    EXPECT_EQ(Tooltip(hud().items.action), "tooltip_action_restore");
}

TEST_F(HudActionTest, AnOwnRobotIsInReachUpTo329Units)
{
    ASSERT_EQ(robot->GetDisplayName(), "Walker");
    // Both robots are named Walker. At 329 units the code is 11 and at 330 it is 0; each placement
    // gets its own id (389, then 390).
    for (const auto& [distance, code] : {std::pair{329.0f, 11}, std::pair{330.0f, 0}}) {
        Entity* other = Place(kOtherRobotId, engine::Vec3(distance, 0.0f, 0.0f), 60 + static_cast<int32_t>(distance));
        ASSERT_EQ(other->GetDisplayName(), "Walker");
        interface().fireTarget = other->GetHandle();
        EXPECT_EQ(Code(), code) << distance;
    }
    // Pressing sends the unmount request for the target within reach.
    Entity* near = Place(kOtherRobotId, engine::Vec3(10.0f, 0.0f, 0.0f), 99);
    interface().fireTarget = near->GetHandle();
    EXPECT_EQ(Code(), 11);
    game::testing::SentRequests sent;
    PressE();
    // Exactly one request is sent, and it starts with the near-robot action id.
    ASSERT_EQ(sent.messages.size(), 1u);
    EXPECT_EQ(sent.messages[0][0], kMsgNearRobotAction);
}

// The offer stays when the hero goes, or its robot (the HUD reads no robot
// to change it); acting on it needs the robot, so E then does nothing.
TEST_F(HudActionTest, WithoutTheRobotTheOfferStaysAndEDoesNothing)
{
    SetCell(kRepairCell);
    EXPECT_EQ(Code(), 7);
    // Both losses leave GetRobot() null. Repair is closed before each check so that E's lack of
    // effect can be seen.
    const std::pair<const char*, std::function<void()>> losses[] = {
        {"no hero", [&] { interface().SetHeroHandle(0); }},
        {"a hero in no robot",
         [&] {
             interface().SetHeroHandle(hero->GetHandle());
             hero->SetPlace(ItemPlace());
         }},
    };
    for (const auto& [what, lose] : losses) {
        SCOPED_TRACE(what);
        lose();
        client.dialogManager.CloseDialog("Repair");
        ASSERT_EQ(interface().GetRobot(), nullptr);
        EXPECT_EQ(Code(), 7);
        PressE();
        EXPECT_FALSE(client.dialogManager.IsOpen("Repair"));
    }
}

TEST_F(HudActionTest, TheGroupSlidesInWhenAnActionAppearsAndOutWhenItGoes)
{
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(CurrentActionFrame(), "");
    SetCell(kRepairCell);
    EXPECT_EQ(Code(), 7);
    EXPECT_EQ(CurrentActionFrame(), "Begin");
    // From one action to another: no frame is played again.
    SetCell(kUpgradeCell);
    // Stopping the animation first shows that the switch from 7 to 9 starts no frame.
    hud().data.action.Stop();
    EXPECT_EQ(Code(), 9);
    EXPECT_EQ(CurrentActionFrame(), "");
    SetCell(0);
    EXPECT_EQ(Code(), 0);
    // With no action the group plays End and clears the text, and the tooltip comes back empty
    // with answer set to 1.
    EXPECT_EQ(CurrentActionFrame(), "End");
    EXPECT_EQ(ActionText(), "");
    int32_t answer = 0;
    EXPECT_EQ(Tooltip(hud().items.action, &answer), "");
    EXPECT_EQ(answer, 1);
}

} // namespace
