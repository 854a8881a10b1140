/*
 * Tests the tooltip item's handling of pointer-entered and pointer-left reports on the items of a
 * declared "Box" dialog. Two named workers answer tooltip queries from the globals s_answer and
 * s_robotHandle. TestRobot supplies parameter values and modifier texts from its maps, so every
 * figure in the robot tooltip can be predicted. Enter puts the pointer at a UI point before each
 * report, because placement is checked against that point. Items are addressed as 1000 plus their
 * layout Id, so Id="30" is item 1030.
 */
#include "game/model/EntityStorage.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogToolTips.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/WorldManager.h"
#include "tests/game/ui/UiFixture.h"

#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using game::testing::UiFixture;

namespace {

// What the test's items answer to the tooltip queries.
std::string s_answer;
uint32_t s_robotHandle = 0;

// Event 32: writes the answer into the tooltip's text.
int32_t answersText(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventTooltipQuery) {
        // The query passes the tooltip's text item in a; any other event goes to the default
        // worker.
        reinterpret_cast<DialogText*>(a)->SetReadyText(s_answer);
        return kHandled;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Event 33: the robot it shows.
int32_t answersRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventRobotTooltipQuery) {
        *reinterpret_cast<uint32_t*>(a) = s_robotHandle;
        return kHandled;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// A robot whose parameters and modifier texts the test gives.
class TestRobot : public Robot {
public:
    int HandleEvent(int type, intptr_t a, intptr_t b) override
    {
        // For event 20 the robot writes into the string at a the text kept for parameter b, or ""
        // when there is none. Parameter 22 gets "+10^", which the test finds inside the Shield
        // text.
        if (type == 20) {
            auto found = modifierTexts.find(static_cast<int>(b));
            *reinterpret_cast<std::string*>(a) = found == modifierTexts.end() ? "" : found->second;
            return 1;
        }
        return Robot::HandleEvent(type, a, b);
    }
    double ApplyModifiers(int parameter, double value, int flag) const override
    {
        // A flag of 0 reads the before table and any other flag reads the after table. A parameter
        // missing from the chosen table returns the value it was given.
        const std::map<int, double>& table = flag == 0 ? before : after;
        auto found = table.find(parameter);
        return found == table.end() ? value : found->second;
    }

    std::map<int, std::string> modifierTexts;
    std::map<int, double> before;
    std::map<int, double> after;
};

// A robot prototype with its model entries, robot case and shown number,
// read as the prototype file gives them.
std::unique_ptr<RobotPrototype> makePrototype(uint32_t id, const char* name, uint32_t flags, int robotCase,
                                              int shownNumber)
{
    ByteWriter out;
    std::string error;
    PrototypeRecord record("Robot", id, name);
    record.Set("flags", std::to_string(flags)).Set("model", "2").Set("material", "3").Set("scale", "1 2 0.5");
    record.Set("robot_case", std::to_string(robotCase)).Set("shown_number", std::to_string(shownNumber));
    EXPECT_TRUE(WritePrototypeRecord(record, out, error)) << error;
    // The prototype comes from a record written and read back, so the model, material, scale, case
    // and shown number are taken the way a prototype file gives them.
    auto prototype = std::make_unique<RobotPrototype>();
    FileBuffer file;
    // The reader is given the written bytes from the fifth one onward.
    EXPECT_TRUE(file.Assign(out.Bytes().data() + 4, out.Bytes().size() - 4));
    EXPECT_TRUE(prototype->ReadFromFile(file));
    return prototype;
}

class DialogToolTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answers are globals shared by every test, so each one starts from an empty text and
        // a zero handle.
        s_answer.clear();
        s_robotHandle = 0;
        // The names match the Worker attributes of the layout below.
        ui.manager.GetWorkers().Add("Answers", answersText);
        ui.manager.GetWorkers().Add("Robot", answersRobot);
        // Helpful has an Info key, Asks answers text, Plain has neither, and Shows answers a
        // robot. Tip has the image-and-text pair the tooltip needs, Odd has only a text, and
        // RobotTip uses the robot worker.
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All">
<Button Name="Helpful" Id="1" X="100" Y="300" W="50" H="20" Info="tip_key"/>
<Image Name="Asks" Id="2" X="200" Y="300" W="50" H="20" Worker="Answers"/>
<Image Name="Plain" Id="3" X="300" Y="300" W="50" H="20"/>
<Image Name="Shows" Id="4" X="400" Y="300" W="50" H="20" Worker="Robot"/>
<ToolTips Name="Tip" Id="10"><Image Name="Back" Id="11"/><Text Name="Say" Id="12"/></ToolTips>
<ToolTips Name="Odd" Id="20"><Text Name="Only" Id="21"/></ToolTips>
<ToolTips Name="RobotTip" Id="30" X="0" Y="0" W="120" H="80" Worker="ToolTipsRobotFunction">
  <Text Name="Name" Id="31"/><Text Name="Type" Id="32"/><Text Name="Lvl" Id="33"/><Text Name="Health" Id="34"/>
  <Text Name="Capacity" Id="35"/><Text Name="Speed" Id="36"/><Text Name="Armour" Id="37"/><Text Name="Shield" Id="38"/>
  <Text Name="Power" Id="39"/><Text Name="Energy" Id="40"/><Model Name="Model" Id="41"/>
</ToolTips>
</Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    }

    // The pointer at a UI point enters the item: the report reaches the
    // tooltip as the screens forward it.
    int32_t Enter(int32_t tooltipId, int32_t itemId, float x, float y)
    {
        ui.manager.pointerUiPosition = engine::Vec2(x, y);
        // The result is whatever the tooltip returns for the report, so tests can check kHandled
        // or kNotHandled.
        return ui.manager.CallItem(tooltipId, kEventReport, kEventPointerEntered, itemId);
    }
    DialogText* Text(const char* textName, int32_t parent = 1030)
    {
        // The default parent is RobotTip. The result is nullptr when no child has that name or the
        // child is not a text.
        DialogItem* item = ui.Item(parent)->FindChild(textName);
        return item ? item->AsText() : nullptr;
    }

    UiFixture ui;
};

} // namespace

TEST_F(DialogToolTipsTest, AnItemsInfoShowsAboveThePointerAndLeavingHidesIt)
{
    DialogItem* back = ui.Item(1011);
    DialogText* say = ui.Item(1012)->AsText();
    Enter(1010, 1001, 300.0f, 300.0f);
    EXPECT_EQ(ui.Item(1010)->AsToolTips()->describedId, 1001);
    EXPECT_EQ(say->GetSourceText(), "tip_key");
    EXPECT_TRUE(back->IsVisible() && say->IsVisible());
    // The background holds the text with 4 units around it and ends 10
    // units above the pointer.
    EXPECT_EQ(back->w, say->w + 8);
    EXPECT_EQ(back->h, say->h + 8);
    EXPECT_EQ(back->x, 300);
    // With the pointer at y 300, the background's bottom edge lies at 290.
    EXPECT_EQ(back->y + back->h + 10, 300);
    EXPECT_EQ(say->x, back->x + 4);
    EXPECT_EQ(say->y, back->y + 4);
    // Drawn on top, the text over its background.
    const std::vector<DialogItem*>& order = ui.manager.GetDrawOrder();
    // The tooltip, its background and its text are the last three items drawn, in that order.
    EXPECT_EQ(order[order.size() - 3], ui.Item(1010));
    EXPECT_EQ(order[order.size() - 2], back);
    EXPECT_EQ(order.back(), say);

    // Near the right and top edges it stays on the screen, one unit in.
    Enter(1010, 1001, 798.0f, 2.0f);
    // A pointer at (798, 2) would push the box past the right and top edges, so it is clamped to a
    // right edge of 799 and a top of 0.
    EXPECT_EQ(back->x + back->w, 799);
    EXPECT_EQ(back->y, 0);

    ui.manager.CallItem(1010, kEventReport, kEventPointerLeft, 1001);
    // Leaving clears describedId and hides both children.
    EXPECT_EQ(ui.Item(1010)->AsToolTips()->describedId, 0);
    EXPECT_FALSE(back->IsVisible() || say->IsVisible());
}

TEST_F(DialogToolTipsTest, AnItemWithoutInfoIsAskedAndAnEmptyAnswerGivesNone)
{
    DialogText* say = ui.Item(1012)->AsText();
    s_answer = "asked";
    Enter(1010, 1002, 300.0f, 300.0f);
    EXPECT_EQ(say->GetSourceText(), "asked");
    EXPECT_TRUE(say->IsVisible());
    EXPECT_EQ(ui.Item(1010)->AsToolTips()->describedId, 1002);

    s_answer.clear();
    ui.manager.CallItem(1010, kEventReport, kEventPointerLeft, 1002);
    // The empty answer still returns kHandled, but nothing is shown and describedId stays 0.
    EXPECT_EQ(Enter(1010, 1002, 300.0f, 300.0f), kHandled);
    EXPECT_FALSE(say->IsVisible());
    EXPECT_EQ(ui.Item(1010)->AsToolTips()->describedId, 0);
    // An item that neither has Info nor answers gets none either.
    Enter(1010, 1003, 300.0f, 300.0f);
    EXPECT_FALSE(say->IsVisible());

    // A tooltip whose children are not an image and a text does nothing.
    EXPECT_EQ(Enter(1020, 1001, 300.0f, 300.0f), kNotHandled);
    ui.manager.CallItem(1020, kEventReport, kEventPointerLeft, 1001);
    EXPECT_TRUE(ui.Item(1021)->IsVisible());
}

TEST_F(DialogToolTipsTest, TheRobotTooltipShowsTheRobotsValuesAndTurnsItsModel)
{
    WorldManager world;
    // Case 2 is expected to show as "robot_case_trader", and shown number 12 as the "Lvl" text.
    std::unique_ptr<RobotPrototype> prototype = makePrototype(77, "Warden", 0, 2, 12);
    auto owned = std::make_unique<TestRobot>();
    TestRobot& robot = *owned;
    robot.SetPrototype(prototype.get());
    // Each after value feeds one text. 28 gives Health 150, 23 and 24 give Capacity "40/10", and 2
    // gives Speed 12.5, shown as 12. 21 gives Armour, 26 Power, 27 Energy, and 22 is the Shield
    // total.
    robot.after = {{28, 150.0}, {23, 40.0}, {24, 10.0}, {2, 12.5}, {21, 3.0}, {22, 15.0}, {26, 26.0}, {27, 27.0}};
    // Only parameter 22 has a before value, 5, which differs from its after value of 15. That is
    // what makes Shield show the base, the modifier text and the total.
    robot.before = {{22, 5.0}};
    robot.modifierTexts = {{22, "+10^"}};
    // The handle is the storage index plus one with the global bit set, so even index 0 gives a
    // nonzero handle.
    s_robotHandle = (world.GetEntities().Insert(std::move(owned)) + 1) | EntityStorage::kGlobalBit;

    DialogItem* tip = ui.Item(1030);
    // Hiding it first shows that the report itself makes the tooltip visible.
    tip->Hide();
    Enter(1030, 1004, 300.0f, 300.0f);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->AsToolTips()->describedId, 1004);
    // With the pointer at (300, 300) and a tooltip of 120 by 80, the expected corner is (310,
    // 250).
    EXPECT_EQ(tip->x, 310);
    EXPECT_EQ(tip->y, 300 - 40 - 10);

    EXPECT_EQ(Text("Name")->GetSourceText(), "Warden");
    EXPECT_EQ(Text("Type")->GetSourceText(), "robot_case_trader");
    EXPECT_EQ(Text("Lvl")->GetSourceText(), "12");
    EXPECT_EQ(Text("Health")->GetSourceText(), " 150");
    EXPECT_EQ(Text("Capacity")->GetSourceText(), " 40/10");
    EXPECT_EQ(Text("Speed")->GetSourceText(), " 12");
    EXPECT_EQ(Text("Armour")->GetSourceText(), " 3");
    EXPECT_EQ(Text("Power")->GetSourceText(), "26");
    EXPECT_EQ(Text("Energy")->GetSourceText(), "27");
    // Under a modifier: the base, the modifier in blue, "=", the total in green.
    EXPECT_EQ(Text("Shield")->GetSourceText(), "5\\c<50 200 255>+10^\\b =\\c<100 250 100> 15");
    // The shown text, unlike the source text, is expected to contain "+10%" where the source has
    // "+10^".
    EXPECT_NE(Text("Shield")->GetShownText().find("+10%"), std::string::npos);

    auto* model = static_cast<DialogModel*>(tip->FindChild("Model"));
    EXPECT_EQ(model->model, 2);
    EXPECT_EQ(model->shader, 3);
    EXPECT_FLOAT_EQ(model->sizeFactors[1], 2.0f);
    // The robot's own model, built for the view though no world drew it.
    EXPECT_NE(model->ownModel, nullptr);
    EXPECT_EQ(model->ownModel, robot.GetOwnModel());
    tip->Call(kEventTick, 0, 0);
    // After one tick the first axis has turned by kTurnPerTick. A z-axis component of 1 means the
    // turn is about that axis alone.
    EXPECT_NEAR(std::atan2(std::fabs(model->axes[0][1]), model->axes[0][0]), DialogToolTips::kTurnPerTick, 1e-6);
    EXPECT_NEAR(model->axes[2][2], 1.0f, 1e-6);

    // A hidden name, a case outside the table, no second capacity.
    ui.manager.CallItem(1030, kEventReport, kEventPointerLeft, 1004);
    EXPECT_FALSE(tip->IsVisible());
    std::unique_ptr<RobotPrototype> hidden = makePrototype(78, "Secret", 0x400, 7, 1);
    robot.SetPrototype(hidden.get());
    // With parameter 24 gone, Capacity carries a single value.
    robot.after.erase(24);
    Enter(1030, 1004, 300.0f, 300.0f);
    EXPECT_EQ(Text("Name")->GetSourceText(), "");
    EXPECT_EQ(Text("Type")->GetSourceText(), "empty");
    EXPECT_EQ(Text("Capacity")->GetSourceText(), " 40");

    // An answer without a robot hides the tooltip.
    ui.manager.CallItem(1030, kEventReport, kEventPointerLeft, 1004);
    // Showing it before the robotless answer makes the expected hide observable.
    tip->Show();
    s_robotHandle = 0;
    Enter(1030, 1004, 300.0f, 300.0f);
    EXPECT_FALSE(tip->IsVisible());
}
