// The robot parameters screen in game: the player's robot's values with
// what its installed items add, the server's modifier changes shown as they
// come, and the slide that the HUD's buttons and the upgrade screen start.

#include "game/client/EntityMessages.h"
#include "game/model/RobotPrototype.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizationTable.h"
#include "game/ui/TextMarkup.h"
#include "tests/game/screens/InventoryScreensFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The prototype whose values `ScoutChanged` swaps while it lives; the player's robot is shown
// named "Hawk".
constexpr uint32_t kScoutPrototype = 740;
// The item id the modifier messages name; `Enter` places an item with this id in the player's
// robot.
constexpr uint32_t kParamsRobotInGamePlate = 30;
constexpr uint32_t kPlatePrototype = 752;
// Armour +25 and health +5%.
constexpr uint16_t kReinforced = 711;
// The panel's x once it has slid in; a larger x means it is still sliding or sliding out.
constexpr int32_t kPanelX = 488;
// The prototype flag that the class-7 case adds; with it the robot's name line is expected to be
// empty.
constexpr uint32_t kFlagNameHidden = 0x400;

const char* const kBlue = "\\c<50 200 255>";
const char* const kGreen = "\\c<100 250 100>";

// The sample scout with other bases, class and flags while this lives.
class ScoutChanged {
public:
    // `GetPrototypeById` gives a const prototype, and the test changes it in place. The change is
    // shared by everything that reads the prototype until the destructor restores it. If none is
    // found, or it is not a robot prototype, nothing is changed or restored.
    ScoutChanged(int32_t extraCapacity, int32_t robotCase, uint32_t extraFlags)
        : _prototype(const_cast<RobotPrototype*>(dynamic_cast<const RobotPrototype*>(GetPrototypeById(kScoutPrototype))))
    {
        if (!_prototype)
            return;
        // Armour, shield and capacity bases are passed back unchanged; only the extra capacity is
        // replaced. The new flags are added to the saved ones, not put in their place.
        _saved = {_prototype->GetArmourBase(), _prototype->GetShieldBase(), _prototype->GetCapacityBase(),
                  _prototype->GetExtraCapacityBase(), _prototype->GetRobotCase(), _prototype->GetFlags()};
        _prototype->SetBases(_saved.armour, _saved.shield, _saved.capacity, extraCapacity);
        _prototype->SetRobotCase(robotCase);
        _prototype->SetFlags(_saved.flags | extraFlags);
    }
    ~ScoutChanged()
    {
        if (!_prototype)
            return;
        _prototype->SetBases(_saved.armour, _saved.shield, _saved.capacity, _saved.extraCapacity);
        _prototype->SetRobotCase(_saved.robotCase);
        _prototype->SetFlags(_saved.flags);
    }
    // No copies, so the saved values are restored exactly once.
    ScoutChanged(const ScoutChanged&) = delete;
    ScoutChanged& operator=(const ScoutChanged&) = delete;

private:
    struct Saved {
        int32_t armour = 0;
        int32_t shield = 0;
        int32_t capacity = 0;
        int32_t extraCapacity = 0;
        int32_t robotCase = 0;
        uint32_t flags = 0;
    };
    RobotPrototype* _prototype;
    Saved _saved;
};

class ParamsRobotInGame : public inventory_testing::InventoryScreens {
protected:
    void Enter()
    {
        // The plate goes into the player's robot before entering, so its modifiers can later
        // change the robot's lines.
        ScriptPlayer();
        ScriptItem(kParamsRobotInGamePlate, kPlatePrototype, In(kRobot, 2, 20));
        ASSERT_TRUE(EnterGame());
    }

    DialogItem* Hud(const char* name) { return ItemOf("Game", {name}); }
    DialogItem* Panel() { return ItemOf("ParamsRobot", {"MainPanel"}); }
    DialogText* Line(const char* name)
    {
        DialogItem* item = ItemOf("ParamsRobot", {"MainPanel", name});
        return item ? item->AsText() : nullptr;
    }
    // What the player reads: the shown text without its colours.
    std::string Shown(const char* name)
    {
        // A missing line gives "(missing)", so a wrong name fails the comparison instead of
        // dereferencing null.
        return Line(name) ? StripTextMarkup(Line(name)->GetShownText()) : "(missing)";
    }
    std::string Source(const char* name) { return Line(name) ? Line(name)->GetSourceText() : "(missing)"; }
    std::string Localised(const char* key) { return dialogs().GetLocalization().Get(key); }
    bool Checked(const char* hudButton)
    {
        DialogItem* item = Hud(hudButton);
        DialogButton* button = item ? item->AsButton() : nullptr;
        // False for a missing item, an item that is not a button, or a button in any state but
        // checked.
        return button && button->GetState() == DialogButton::kChecked;
    }

    // Opened by the HUD's robot button and slid in.
    void OpenByHud()
    {
        Click(Hud("RobotParams"));
        ASSERT_TRUE(dialogs().IsOpen("ParamsRobot"));
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(FramesUntil([&] { return Panel()->x == kPanelX; }));
    }

    // Sends the reinforcement modifier for the plate, inserted or erased, at level 1. It waits
    // until the client has handled it.
    void Modifier(bool inserted)
    {
        if (inserted) {
            ModifierInsertedMessage message;
            message.modifierId = kReinforced;
            message.levels = 1;
            message.itemId = kParamsRobotInGamePlate;
            Send(message);
        } else {
            ModifierErasedMessage message;
            message.modifierId = kReinforced;
            message.levels = 1;
            message.itemId = kParamsRobotInGamePlate;
            Send(message);
        }
        ASSERT_TRUE(Settle());
    }
};

} // namespace

TEST_F(ParamsRobotInGame, ValuesShowPlainUntilAnItemAddsABonusThenBaseBonusAndTotal)
{
    Enter();
    OpenByHud();
    EXPECT_TRUE(Checked("RobotParams"));
    EXPECT_EQ(Shown("Name"), "Hawk");
    EXPECT_EQ(Shown("Type"), Localised("robot_case_scout"));

    // Nothing installed changes the lines: a blank and the value, in the
    // text's own colour.
    const std::string health = Source("Health");
    const std::string armour = Source("Armour");
    // A plain value is written as a blank and the number, with no markup.
    EXPECT_EQ(health, " 400");
    EXPECT_EQ(Source("Speed"), " 24");
    for (const char* line : {"Health", "Capacity", "Speed", "Armour", "Shield", "Power", "Energy"}) {
        SCOPED_TRACE(line);
        // No backslash means the line has no markup at all.
        EXPECT_EQ(Source(line).find('\\'), std::string::npos);
        EXPECT_FALSE(Shown(line).empty());
    }
    // The scout has no extra hold.
    EXPECT_EQ(Shown("Capacity").find('/'), std::string::npos);

    // The server reinforces the plate: armour +25, health +5%.
    Modifier(true);
    // The base armour is read back from the plain line. With +25 the line reads "base, +25 in
    // blue, =, total in green", e.g. 100 becomes "100 +25 = 125".
    const int32_t baseArmour = std::stoi(armour);
    EXPECT_EQ(Source("Armour"), std::to_string(baseArmour) + kBlue + " +25\\b =" + kGreen + " "
                                    + std::to_string(baseArmour + 25));
    EXPECT_EQ(Shown("Armour"), std::to_string(baseArmour) + " +25 = " + std::to_string(baseArmour + 25));
    // 5% of 400 is 20, so 420. The source writes "^" where the shown text has "%".
    EXPECT_EQ(Shown("Health"), "400 +5% = 420");
    EXPECT_EQ(Source("Health"), std::string("400") + kBlue + " +5^\\b =" + kGreen + " 420");
    EXPECT_EQ(Source("Speed"), " 24");

    // And takes it back.
    Modifier(false);
    // Erasing the modifier restores both lines exactly as they were before it.
    EXPECT_EQ(Source("Armour"), armour);
    EXPECT_EQ(Source("Health"), health);

    // Closed, the screen hears no more of the modifiers.
    Click(Hud("RobotParams"));
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsRobot"); }));
    EXPECT_FALSE(Checked("RobotParams"));
    // With the screen closed a modifier message must still be handled, leaving the game running.
    Modifier(true);
    EXPECT_TRUE(dialogs().IsOpen("Game"));
}

// The prototype's extra hold, class and flags as the screen shows them.
struct ScoutCase {
    // The test's name in the list and in failure output.
    const char* what;
    int32_t extraCapacity;
    int32_t robotCase;
    uint32_t flags;
    // Whether "Capacity" must show "/" and a positive extra hold after it.
    bool slash;
    // The localisation key whose text the "Type" line must show.
    const char* typeKey;
    bool named;
};

// Named in the test list by what it changes.
void PrintTo(const ScoutCase& c, std::ostream* out)
{
    *out << c.what;
}

class ParamsRobotPrototype : public ParamsRobotInGame, public ::testing::WithParamInterface<ScoutCase> {};

TEST_P(ParamsRobotPrototype, ShowsTheExtraHoldOnlyWhenThereIsOneAndAnUnknownClassAsEmpty)
{
    const ScoutCase& c = GetParam();
    // Built before `Enter`, so the screen reads the changed prototype; it is restored at the end
    // of the test.
    ScoutChanged scout(c.extraCapacity, c.robotCase, c.flags);
    Enter();
    OpenByHud();
    const std::string capacity = Shown("Capacity");
    const size_t slash = capacity.find('/');
    EXPECT_EQ(slash != std::string::npos, c.slash) << capacity;
    if (c.slash && slash != std::string::npos) {
        EXPECT_GT(std::stoi(capacity.substr(slash + 1)), 0) << capacity;
    }
    EXPECT_EQ(Shown("Type"), Localised(c.typeKey));
    EXPECT_EQ(Shown("Name"), c.named ? "Hawk" : "");
}

// Class 0 shows the fighter, 3 the miner, and both 7 and -1 show the text of "empty". Extra hold
// 100 adds the slash; the name-hidden flag empties the name.
INSTANTIATE_TEST_SUITE_P(Cases, ParamsRobotPrototype,
                         ::testing::Values(ScoutCase{"ExtraHold", 100, 0, 0, true, "robot_case_fighter", true},
                                           ScoutCase{"NoExtraHold", 0, 3, 0, false, "robot_case_miner", true},
                                           ScoutCase{"Class7NameHidden", 0, 7, kFlagNameHidden, false, "empty",
                                                     false},
                                           ScoutCase{"NegativeClass", 0, -1, 0, false, "empty", true}),
                         [](const ::testing::TestParamInfo<ScoutCase>& info) { return std::string(info.param.what); });

TEST_F(ParamsRobotInGame, TheHeroButtonSlidesTheRobotScreenOutAndOpensTheHeroScreenAfterIt)
{
    Enter();
    OpenByHud();

    // The robot screen slides out first and the hero screen opens only once it is gone. One frame
    // later the robot panel is still right of its resting x.
    Click(Hud("HeroParams"));
    // Still sliding out to the right.
    ASSERT_TRUE(dialogs().IsOpen("ParamsRobot"));
    EXPECT_FALSE(dialogs().IsOpen("ParamsHero"));
    Frame();
    ASSERT_TRUE(dialogs().IsOpen("ParamsRobot"));
    EXPECT_GT(Panel()->x, kPanelX);
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("ParamsRobot"); }));
    EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
    EXPECT_FALSE(Checked("RobotParams"));

    // The robot button brings the robot screen back, the hero's giving way.
    // Pressed through its hook: the hero screen may cover the HUD.
    Hud("RobotParams")->CallHook(DialogButton::kHookClicked, 0);
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ParamsRobot") && !dialogs().IsOpen("ParamsHero"); }));
    ASSERT_TRUE(FramesUntil([&] { return Panel()->x == kPanelX; }));
    EXPECT_TRUE(Checked("RobotParams"));
}

TEST_F(ParamsRobotInGame, ThePressDuringTheSlideOutBringsThePanelBack)
{
    Enter();
    OpenByHud();
    // A second press while sliding out brings the panel back to its resting x. It stays open with
    // the button checked.
    Click(Hud("RobotParams"));
    Frame();
    ASSERT_GT(Panel()->x, kPanelX);
    Click(Hud("RobotParams"));
    ASSERT_TRUE(FramesUntil([&] { return Panel()->x == kPanelX; }));
    Frames(5);
    EXPECT_TRUE(dialogs().IsOpen("ParamsRobot"));
    EXPECT_EQ(Panel()->x, kPanelX);
    EXPECT_TRUE(Checked("RobotParams"));

    // Switched, taken back and switched again: the hero's screen opens
    // once the robot's is out.
    Click(Hud("HeroParams"));
    Click(Hud("RobotParams"));
    Click(Hud("HeroParams"));
    ASSERT_TRUE(FramesUntil([&] { return dialogs().IsOpen("ParamsHero"); }));
    EXPECT_FALSE(dialogs().IsOpen("ParamsRobot"));
    // The hero's screen opens once.
    Frames(20);
    EXPECT_TRUE(dialogs().IsOpen("ParamsHero"));
    EXPECT_FALSE(dialogs().IsOpen("ParamsRobot"));
}

TEST_F(ParamsRobotInGame, TheRobotsEndLeavesTheLinesAsTheyWereAndTheScreenStillCloses)
{
    Enter();
    OpenByHud();
    const std::string health = Shown("Health");
    // With the robot gone, a modifier message leaves the lines unchanged. The screen still closes,
    // and the frames after run without it.
    Delete(kRobot);
    Modifier(true);
    Frames(3);
    EXPECT_EQ(Shown("Health"), health);
    ASSERT_TRUE(dialogs().IsOpen("ParamsRobot"));
    dialogs().CloseDialog("ParamsRobot");
    EXPECT_FALSE(dialogs().IsOpen("ParamsRobot"));
    Frames(3);
}
