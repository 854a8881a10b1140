/*
 * Builds a HUD test world: a hero sitting inside a GaugedRobot, whose ApplyModifiers answers from
 * a per-test map, and the shipped Game.xml layout declared with stub dialogs, localization texts
 * and twelve shader entries on the client's dialog manager. HudTest's constructor does all of this
 * in order and leaves the interface in world view with both client clocks at 100000 ms. Tick, Root
 * and Tooltip reach the panel through DlgWrk::MenuDataGameMainInstance, which hud dereferences
 * unchecked, so they need that instance to exist.
 */
#pragma once

#include "game/client/MessageIds.h"
#include "game/model/Hero.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/World.h"

#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SentRequests.h"

#include <map>
#include <memory>
#include <string>

namespace hud_testing {

using object_model_testing::ClientScope;
using object_model_testing::ObjectModelTest;

// A robot whose modified parameters the test sets; the others are the
// robot's own.
class GaugedRobot : public Robot {
public:
    // Returns the test's gauge for the parameter when one is set, ignoring value and flag;
    // otherwise the base Robot computes the result.
    double ApplyModifiers(int parameter, double value, int flag) const override
    {
        auto found = gauges.find(parameter);
        return found != gauges.end() ? found->second : Robot::ApplyModifiers(parameter, value, flag);
    }
    // Parameter id to the value ApplyModifiers reports for it.
    std::map<int, double> gauges;
};

// Used for the kRobotId prototype so that placing it creates a GaugedRobot, which the fixture then
// casts to.
class GaugedRobotPrototype : public RobotPrototype {
public:
    std::unique_ptr<Entity> CreateInstance() const override { return std::make_unique<GaugedRobot>(); }
};

// The player's hero in a gauged robot at the origin of a loaded world, and
// the game's own "Game" layout opened over it on the client's dialog
// manager, in the world view (state 1), the client's clock at 100 s.
class HudTest : public ObjectModelTest {
protected:
    static constexpr int32_t kHeroId = 3500;
    static constexpr int32_t kRobotId = 3501;
    static constexpr int32_t kOtherRobotId = 3502;
    static constexpr int32_t kWreckId = 3503;
    static constexpr int32_t kRoot = 2000;

    HudTest()
        : scope(client)
        , ui(client.dialogManager)
    {
        // Plain prototypes; the wreck's flags and restore_requirements are passed as text exactly
        // as the tests need them.
        AddRecords({
            PrototypeRecord("Hero", kHeroId, "Pilot").Set("flags", "0x1"),
            PrototypeRecord("Robot", kOtherRobotId, "Walker").Set("flags", "0x1").Set("size", "10 10 10"),
            PrototypeRecord("Robot", kWreckId, "Wreck")
                .Set("flags", "0x401")
                .Set("size", "10 10 10")
                .Set("restore_requirements", "5 0 0"),
        });
        // Registered under the "Robot" kind but through GaugedRobotPrototype, so its instances
        // carry the gauges map.
        AddAs<GaugedRobotPrototype>(PrototypeRecord("Robot", kRobotId, "Walker").Set("flags", "0x1"), "Robot");
        // The static_cast holds only because the prototype above creates GaugedRobot instances;
        // server id 50.
        robot = static_cast<GaugedRobot*>(Place(kRobotId, engine::Vec3(), 50));
        hero = Create<Hero>(GetPrototypeById(kHeroId));
        // The hero's place names the robot as its container, putting the hero inside it rather
        // than in the world.
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        hero->SetPlace(inRobot);
        robot->SetParam(2, 100.0, false);
        // Any parameter not listed here falls through to Robot::ApplyModifiers.
        robot->gauges = {{28, 100.0}, {27, 50.0}, {25, 0.0}, {23, 100.0}, {24, 0.0}};

        ui.rects = R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/>
            <Rect Name="FullScreen" X="0" Y="0" W="800" H="600"/>
            <Rect Name="GameMapView" X="640" Y="10" W="150" H="150"/></Rectangles>)";
        // An unreadable layout is only reported; the test goes on and declares the empty text.
        const std::string layout = engine::testing::readFile(std::string(KORVANT_RESOURCES) + "ui/dialogs/Game.xml");
        EXPECT_FALSE(layout.empty());
        ui.Declare("Game", kRoot, layout);
        // Stub ids come from the name length: "Repair" gives 3000 + 100 * 6 = 3600, "Restore"
        // 3700, "UpgradeRobot" 4200, keeping them apart from kRoot and Quests.
        for (const char* other : {"Repair", "Restore", "UpgradeRobot"})
            ui.Declare(other, 3000 + 100 * static_cast<int32_t>(std::string(other).size()),
                       "<" + std::string(other) + "/>");
        ui.Declare("Quests", 5000, "<Quests/>");
        // The %s keys receive the inviter's name; the *_empty keys are what a tab shows with
        // nothing pending.
        ui.dir.write("ui/localization/ru.xml", R"(<Localization>
            <Text Key="query_party_invite" Value="%s invites you"/>
            <Text Key="query_trade_invite" Value="%s offers a trade"/>
            <Text Key="query_clan_piece_invite" Value="peace from %s"/>
            <Text Key="query_party_empty" Value="no party"/>
            <Text Key="query_trade_empty" Value="no trade"/>
            <Text Key="query_clan_empty" Value="no clan"/>
            <Text Key="chat_insurance" Value="Страховка: %d %%%%"/>
        </Localization>)");
        // Twelve pictures, so that the panel's picture entries exist.
        std::string shaders = "<Shaders>";
        for (int i = 0; i < 12; ++i)
            shaders += "<Resource Name=\"ui/panel\"/>";
        // Replaces the span from the opening tag up to, but not including, the closing tag; the
        // new text starts with its own "<Shaders>", so the original "</Shaders>" closes it.
        const size_t from = ui.index.find("<Shaders>");
        const size_t to = ui.index.find("</Shaders>");
        ui.index.replace(from, to - from, shaders);
        client.dialogManager.GetWorkers().Register();
        EXPECT_TRUE(ui.Load());

        // Reset comes first so the hero handle and view mode set next are not wiped.
        interface().Reset();
        interface().SetHeroHandle(hero->GetHandle());
        interface().viewMode = Interface::kViewWorld;
        client.currentTime = 100000;
        client.gameClock = 100000;
    }

    // Destroys every dialog so that none outlives the client scope it was created under.
    ~HudTest() override { client.dialogManager.DestroyAll(); }

    bool Open() { return client.dialogManager.OpenDialog("Game"); }

    Interface& interface() { return client.interface; }
    DlgWrk::MenuDataGameMain& hud() { return *DlgWrk::MenuDataGameMainInstance; }
    DialogItem* Root() { return hud().gameDialog; }

    // One 40 ms tick of the panel on the game clock.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            client.gameClock += 40;
            client.currentTime += 40;
            Root()->Call(kEventTick);
        }
    }

    // Creates the entity, gives it its server id and world position, then sends kEntityPlaced; the
    // cast to Object assumes the prototype makes one.
    Entity* Place(int32_t prototype, const engine::Vec3& point, int32_t serverId)
    {
        Entity* unit = world->CreateEntity(GetPrototypeById(prototype), 0);
        EXPECT_NE(unit, nullptr);
        unit->SetServerId(serverId);
        auto* object = static_cast<Object*>(unit);
        object->SetWorldPosition(point, true);
        unit->HandleEvent(kEntityPlaced, 0, 0);
        return unit;
    }

    // Items that are not progress bars give -1, a value no bar reports in these tests.
    static float Value(DialogItem* item)
    {
        auto* bar = dynamic_cast<DialogProgress*>(item);
        return bar ? bar->GetValue() : -1.0f;
    }

    // The tooltip the panel writes for the item.
    std::string Tooltip(DialogItem* item, int32_t* answer = nullptr)
    {
        DialogText text(client.dialogManager);
        const int32_t result = Root()->Call(kEventTooltipQuery, reinterpret_cast<intptr_t>(&text), item->id);
        if (answer)
            *answer = result;
        return text.GetSourceText();
    }

    // Members are initialized in this order, so the client scope is in place before the UI fixture
    // binds the dialog manager.
    ClientScope scope;
    game::testing::UiFixture ui;
    GaugedRobot* robot = nullptr;
    Hero* hero = nullptr;
};

} // namespace hud_testing
