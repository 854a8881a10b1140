/*
 * Exercises the client Interface inside a loaded test world: entering the game, teleporting,
 * tracked and transient objects, the sky dome and snow, disconnect notices, premium time, party
 * flags, robot death and weapon ranges. The fixture registers prototypes and shader names and
 * loads one material script. It creates a robot holding the player's hero and declares a small set
 * of dialogs, which are then loaded into the client's dialog manager. The Disconnect dialog's
 * worker records the text it is opened with into a process-wide list, which setup clears. Each
 * test drives Interface methods directly and checks its public fields, which dialogs are open and
 * which entities exist.
 */
#include "game/base/CrashReporter.h"
#include "game/model/Effect.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/WorldManager.h"

#include "tests/game/app/CrashReporterFixture.h"
#include "tests/game/model/ObjectModelFixture.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using object_model_testing::ClientScope;
using object_model_testing::ObjectModelTest;

// Ids of the four prototypes the tests create directly; they lie apart from the sky dome's and the
// snow's record ids.
constexpr int32_t kHeroId = 3200;
constexpr int32_t kRobotId = 3201;
constexpr int32_t kRockId = 3202;
constexpr int32_t kGunId = 3203;

// The texts the "Disconnect" dialog was opened with.
// ASCII text as UTF-16.
std::u16string WideOf(const std::string& text)
{
    // Each char becomes one char16_t of the same value; used to build the expected UTF-16 custom
    // info of the crash reporter.
    return std::u16string(text.begin(), text.end());
}

std::vector<std::string>& disconnectTexts()
{
    // A function-local static, so the plain worker function below, which has no fixture to reach,
    // can record into it.
    static std::vector<std::string> s_texts;
    return s_texts;
}

int32_t disconnectWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // On the open event the worker reads a as a C string; the disconnect test expects the reason's
    // key here. Every event, recorded or not, still goes on to the default worker.
    if (event == kEventOpened && a != 0)
        disconnectTexts().emplace_back(reinterpret_cast<const char*>(a));
    return DialogItemDefaultWorker(item, event, a, p);
}

// A loaded world with the player's hero (server id -1234) in a robot, the
// client's dialog manager on a small interface of the dialogs the interface
// opens, and the client as the game's client.
class InterfaceGameTest : public ObjectModelTest {
protected:
    // Order matters here. Prototypes and shader names exist before the material script and the
    // objects that use them. The dialogs are declared and loaded by the UI fixture before the
    // dialog manager's Init and LoadUi read them, and the Disconnect worker is registered before
    // LoadUi. The interface is reset last and given the hero's server id.
    InterfaceGameTest()
        : scope(client)
    {
        AddRecords({
            PrototypeRecord("Hero", kHeroId, "Pilot").Set("flags", "0x1"),
            PrototypeRecord("Robot", kRobotId, "Walker").Set("flags", "0x201").Set("size", "10 10 10"),
            PrototypeRecord("Active", kRockId, "Rock").Set("flags", "0x2001").Set("size", "4 4 4"),
            // A weapon reaching from 40 to 500.
            PrototypeRecord("Item", kGunId, "Gun").Set("item_kind", "1").Set("values", "0 0 0 0 0 0 0 40 500"),
            // The sky dome and the snowfall; the second sky object's
            // prototype (3937) is missing.
            PrototypeRecord("Object", 3936, "SkyDome").Set("size", "100 100 100").Set("material", "4"),
            PrototypeRecord("Effect", 134, "Snow").Set("duration", "0"),
        });
        // The skies' textures and, as entry 4, the dome's material, which
        // starts on a single texture.
        for (const char* name : {"sky_dawn", "sky_noon", "sky_night", "dome"})
            registry.GetShaders().Add(name);
        // The dome material's first stage starts with one texture name; the sky tests check how
        // ApplySkyBox rewrites that list.
        MaterialScriptLoad("dome { sky cull none { tex map sky_start } }");
        robot = Create<Robot>(GetPrototypeById(kRobotId));
        robot->SetName("Walker One");
        hero = Create<Hero>(GetPrototypeById(kHeroId));
        hero->SetName("Ann");
        // The same id is given to interface().heroServerId at the end of setup, so OnEnteredGame
        // looks up this hero.
        hero->SetServerId(-1234);
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        // The first test expects GetRobot to return the robot that contains the hero.
        hero->SetPlace(inRobot);

        // NextId adds 1000 to lastId and returns it: Game gets 2000, Teleportation 3000,
        // RobotDeath 4000, InvCargo 5000, Other 6000, Disconnect 7000 and Login 8000.
        for (const char* name : {"Game", "Teleportation", "RobotDeath", "InvCargo", "Other"})
            ui.Declare(name, NextId(), "<" + std::string(name) + " Id=\"" + std::to_string(lastId) + "\"/>");
        ui.Declare("Disconnect", NextId(), R"(<Disconnect Id=")" + std::to_string(lastId) + R"(" Worker="Disconnect"/>)");
        // Login holds a text child named ConsoleDisplay; when Login is open, the disconnect test
        // expects the reason to be written there.
        ui.Declare("Login", NextId(), R"(<Login Id=")" + std::to_string(lastId)
                                          + R"(" Rect="All"><Text Name="ConsoleDisplay" Rect="All"/></Login>)");
        EXPECT_TRUE(ui.Load());
        client.dialogManager.GetWorkers().Add("Disconnect", disconnectWorker);
        client.dialogManager.Init();
        EXPECT_TRUE(client.dialogManager.LoadUi());
        // Cleared after the UI is loaded, so texts left by earlier tests or recorded while loading
        // do not count.
        disconnectTexts().clear();
        interface().Reset();
        interface().heroServerId = -1234;
    }

    ~InterfaceGameTest() override
    {
        // Dialogs are destroyed and materials freed so that the next fixture loads its UI and
        // material script from nothing.
        client.dialogManager.DestroyAll();
        MaterialsFreeAll();
    }

    int32_t NextId() { return lastId += 1000; }
    Interface& interface() { return client.interface; }
    bool IsOpen(const char* name) { return client.dialogManager.IsOpen(name); }
    Active* NewRock(float x, float y)
    {
        auto* rock = Create<Active>(GetPrototypeById(kRockId));
        rock->SetWorldPosition(engine::Vec3(x, y, 0.0f), true);
        return rock;
    }

    // The dome material's first stage: its texture names and whether its
    // textures count as looked up.
    static Material& Dome() { return *MaterialAt(MaterialFind("dome")); }
    // Returned by reference, so tests can push or pop names and then see the interface's own
    // edits.
    static std::vector<std::string>& DomeNames() { return Dome().stages[0].textureNames; }

    ClientScope scope;
    game::testing::UiFixture ui;
    int32_t lastId = 1000;
    Robot* robot = nullptr;
    Hero* hero = nullptr;
};

TEST_F(InterfaceGameTest, EnteringTheGameReplacesEveryDialogByTheGamePanel)
{
    // Opening Other first shows that OnEnteredGame also closes a dialog it did not open before
    // opening Game. The account folder comes from the hero's server id: -1234 gives "1234".
    ASSERT_TRUE(client.dialogManager.OpenDialog("Other"));
    interface().OnEnteredGame();
    EXPECT_EQ(interface().viewMode, 1);
    EXPECT_EQ(interface().GetHero(), hero);
    EXPECT_EQ(interface().GetRobot(), robot);
    EXPECT_FALSE(IsOpen("Other"));
    EXPECT_TRUE(IsOpen("Game"));
    EXPECT_EQ(interface().chatHistory.GetAccountFolder(), "1234");
    EXPECT_EQ(interface().chatHistory.GetDisplayName(), "Ann");
    EXPECT_EQ(interface().windowTitle.rfind("Ann ", 0), 0u);
}

TEST_F(InterfaceGameTest, AWritableFolderThatCannotTakeTheChatLogsIsToldToThePlayerOnce)
{
    // Both localization files must define chat_history_not_saved, so the notice never appears as
    // its bare key. The last file loaded (ru) supplies the text that is counted.
    for (const char* language : {"en", "ru"}) {
        tinyxml2::XMLDocument texts;
        ASSERT_EQ(texts.LoadFile((std::string(KORVANT_RESOURCES "ui/localization/") + language + ".xml").c_str()),
                  tinyxml2::XML_SUCCESS);
        client.dialogManager.GetLocalization().Load(texts);
        ASSERT_NE(GetLocalizedText("chat_history_not_saved"), "chat_history_not_saved") << language;
    }
    const std::string told = GetLocalizedText("chat_history_not_saved");
    const auto tellings = [&] {
        return std::count_if(interface().chatStore.GetLines().begin(), interface().chatStore.GetLines().end(),
                             [&](const ChatStore::Line& line) { return line.text.find(told) != std::string::npos; });
    };
    engine::testing::TempDir writable;
    engine::FileUtils::getInstance()->setWritablePath(writable.path());

    // In a fresh writable folder the logs can be stored, so there is no notice.
    interface().OnEnteredGame();
    EXPECT_EQ(tellings(), 0);
    // No folder for the logs can be made where a file stands; entered
    // again, as after a lost connection, the player is not told twice.
    std::filesystem::remove_all(writable.path() + "Data");
    writable.write("Data", "x");
    for (int entry = 0; entry < 2; ++entry) {
        // Set again before each entry, as in setup, so each call looks up the same hero.
        interface().heroServerId = -1234;
        interface().OnEnteredGame();
    }
    EXPECT_EQ(tellings(), 1);
    // Restores the writable path so that later tests do not write into the removed temporary
    // folder.
    engine::FileUtils::getInstance()->setWritablePath("");
}

TEST_F(InterfaceGameTest, TheWindowTitleAndTheCrashInformationCarryTheClanOfTheRobot)
{
    // The window title is the hero's name, a space and the name of the robot's clan looked up by
    // id. The crash custom info is the saved e-mail, a space and that title; clan 7 gives "Ann
    // Stars".
    CrashReporterFixtureState* crash = openCrashReporterFixture(CRASH_FIXTURE_PATH);
    ASSERT_NE(crash, nullptr);
    ASSERT_TRUE(LoadCrashReporter(CRASH_FIXTURE_PATH));
    client.settings.lastEmail = "ann@example.org";
    auto stars = std::make_unique<Clan>();
    stars->id = 7;
    stars->name = "Stars";
    manager.GetClans().Store(std::move(stars));

    const struct {
        int32_t clan;
        const char* title;
    } cases[] = {
        {7, "Ann Stars"},
        // A clan the table does not hold, and none: an empty clan name.
        {8, "Ann "},
        {0, "Ann "},
    };
    for (const auto& c : cases) {
        robot->SetParam(Robot::kParamClan, c.clan, false);
        interface().OnEnteredGame();
        EXPECT_EQ(interface().windowTitle, c.title) << c.clan;
        EXPECT_EQ(crash->customInfo, u"ann@example.org " + WideOf(c.title)) << c.clan;
    }
    // A clan the server deleted is no longer the robot's.
    robot->SetParam(Robot::kParamClan, 7, false);
    // With the stored clan's id zeroed, the robot's clan 7 no longer finds it, and the title falls
    // back to the name and a space.
    manager.GetClans().Find(7)->id = 0;
    interface().OnEnteredGame();
    EXPECT_EQ(interface().windowTitle, "Ann ");
    // Unloads the crash reporter so that later tests do not write into the fixture's file.
    LoadCrashReporter("");
}

TEST_F(InterfaceGameTest, EnteringTheGamePutsTheEyeBehindTheRobotAtTheCameraDistance)
{
    robot->SetWorldPosition(engine::Vec3(300.0f, 400.0f, 20.0f), true);
    // Held as a pointer, so the checks read the forward vector as it is after OnEnteredGame.
    const float* forward = interface().camera.forward;
    interface().OnEnteredGame();
    // The eye is the robot's position moved back along the forward vector by ViewCameraDistance.
    EXPECT_FLOAT_EQ(interface().camera.eye[0], 300.0f - forward[0] * ViewCameraDistance);
    EXPECT_FLOAT_EQ(interface().camera.eye[1], 400.0f - forward[1] * ViewCameraDistance);
    EXPECT_FLOAT_EQ(interface().camera.eye[2], 20.0f - forward[2] * ViewCameraDistance);
}

TEST_F(InterfaceGameTest, AnUnknownHeroStillOpensTheGamePanel)
{
    // Id 99 matches no hero, so the hero handle stays 0 and no account folder is set; view mode 1
    // and the Game panel still follow.
    interface().heroServerId = 99;
    interface().OnEnteredGame();
    EXPECT_EQ(interface().viewMode, 1);
    EXPECT_EQ(interface().GetHeroHandle(), 0u);
    EXPECT_TRUE(IsOpen("Game"));
    EXPECT_TRUE(interface().chatHistory.GetAccountFolder().empty());
}

TEST_F(InterfaceGameTest, TeleportingKeepsTheHeroIdAndOpensTheLoadingScreen)
{
    // StartTeleportation resets the interface. It zeroes the render context, drops the party
    // markers and the hero, sets view mode 0 and puts the eye at the game settings' camera height
    // (420). The hero's server id, the world name and the start point are kept for the next entry.
    interface().OnEnteredGame();
    manager.GetGameSettings().cameraHeight = 420.0f;
    interface().partyMarkers.push_back(PartyMarker());
    // The world view's last frame: gone with the reset.
    FrameParams& context = interface().renderContext;
    context.timeMs = 5000;
    context.fogEnd = 900.0f;
    context.fogColor[1] = 0.5f;
    context.view[14] = -300.0f;
    const int32_t point[3] = {10, 20, 30};
    interface().StartTeleportation("Valley", point);
    EXPECT_EQ(context.timeMs, 0);
    EXPECT_EQ(context.fogEnd, 0.0f);
    EXPECT_EQ(context.fogColor[1], 0.0f);
    for (const float value : context.view)
        EXPECT_EQ(value, 0.0f);
    // Dropped because the teleport leaves the manager without a current world, as the last check
    // expects.
    world = nullptr;
    EXPECT_EQ(interface().heroServerId, -1234);
    EXPECT_EQ(interface().viewMode, 0);
    EXPECT_EQ(interface().GetHero(), nullptr);
    EXPECT_TRUE(interface().partyMarkers.empty());
    EXPECT_EQ(interface().worldName, "Valley");
    EXPECT_EQ(interface().startPoint[2], 30);
    EXPECT_EQ(interface().camera.eye[2], 420.0f);
    EXPECT_FALSE(IsOpen("Game"));
    EXPECT_TRUE(IsOpen("Teleportation"));
    EXPECT_EQ(manager.GetCurrentWorld(), nullptr);
}

TEST_F(InterfaceGameTest, TrackedUnitsLeaveWhenIdle)
{
    interface().OnEnteredGame();
    Robot* other = Create<Robot>(GetPrototypeById(kRobotId));

    // Tracked twice and idle: gone at the first tick.
    interface().AddTrackedObject(other);
    // Tracked twice, the unit still needs only one tick to leave the list.
    interface().AddTrackedObject(other);
    interface().UpdateTrackedObjects();
    EXPECT_FALSE(interface().IsTracked(other));

    struct Case {
        int32_t action;
        int32_t animation;
        bool idle;
    };
    // By this table a unit is idle with action 7 and any animation, or with action 1 and animation
    // 0 or 1. Action 1 with animation 2, and action 3, count as busy and stay tracked.
    for (const Case c : {Case{7, 5, true}, Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, false}, Case{3, 0, false}}) {
        other->SetActionKind(c.action);
        other->SetAnimation(c.animation);
        EXPECT_EQ(Interface::IsTrackedObjectIdle(*other), c.idle) << c.action << " " << c.animation;
        interface().AddTrackedObject(other);
        interface().UpdateTrackedObjects();
        EXPECT_EQ(interface().IsTracked(other), !c.idle) << c.action << " " << c.animation;
        // Emptied between cases, so each case starts with the unit untracked.
        interface().ClearLists();
    }
    // Out of the game the list is left alone.
    interface().OnEnteredGame();
    // With view mode 0, UpdateTrackedObjects keeps even a unit whose action 7 counts as idle.
    interface().viewMode = 0;
    other->SetActionKind(7);
    interface().AddTrackedObject(other);
    interface().UpdateTrackedObjects();
    EXPECT_TRUE(interface().IsTracked(other));
    interface().ClearLists();
}

TEST_F(InterfaceGameTest, TransientObjectsAreCappedAndDroppedOneAtATimeOutOfView)
{
    // The interface keeps at most 100 transient objects. The 101st rock pushes out the oldest one,
    // which is also deleted from the world. With vision range 100, rocks at x 50 are 470 and 480
    // from the robot after its moves, so both are out of view. Yet each robot move removes only
    // one of them, the older one first.
    interface().OnEnteredGame();
    robot->SetWorldPosition(engine::Vec3(500.0f, 500.0f, 0.0f), false);
    std::vector<uint32_t> rocks;
    for (int i = 0; i < 101; ++i)
        rocks.push_back(NewRock(500.0f, 500.0f)->GetHandle());
    ASSERT_EQ(interface().GetTransientObjects().size(), 100u);
    EXPECT_EQ(interface().GetTransientObjects().front(), rocks[1]);
    EXPECT_EQ(GetEntityByHandle(rocks[0]), nullptr);

    // Two rocks fall out of view as the robot moves: one goes per move.
    client.config.visionRange = 100;
    GetEntityByHandle(rocks[5])->IsObject();
    static_cast<Object*>(GetEntityByHandle(rocks[5]))->SetWorldPosition(engine::Vec3(50.0f, 500.0f, 0.0f), true);
    static_cast<Object*>(GetEntityByHandle(rocks[7]))->SetWorldPosition(engine::Vec3(50.0f, 500.0f, 0.0f), true);
    robot->SetWorldPosition(engine::Vec3(520.0f, 500.0f, 0.0f), false);
    EXPECT_EQ(GetEntityByHandle(rocks[5]), nullptr);
    EXPECT_NE(GetEntityByHandle(rocks[7]), nullptr);
    EXPECT_EQ(interface().GetTransientObjects().size(), 99u);
    robot->SetWorldPosition(engine::Vec3(530.0f, 500.0f, 0.0f), false);
    EXPECT_EQ(GetEntityByHandle(rocks[7]), nullptr);
    EXPECT_EQ(interface().GetTransientObjects().size(), 98u);
}

TEST_F(InterfaceGameTest, TheSkyTakesTheEntryModuloTheListAndFadesAfterTheFirst)
{
    // ApplySkyBox takes entry 7 mod 3 = 1, whose texture is 2 and whose fog blue is 0.7; skyLayer
    // holds the texture number, not the index. The first sky sets the fog at once. Later skies
    // fade: from 0.7 toward 0.1 the fog blue is 0.4 after 15 s and 0.1 after 35 s.
    client.renderSettings.anomalySkyLayers = {{1, 0.1f, 0.1f, 0.1f}, {2, 0.5f, 0.6f, 0.7f}, {3, 0.9f, 0.9f, 0.9f}};
    interface().OnEnteredGame();
    interface().ApplySkyBox(0, 7);
    EXPECT_EQ(interface().skyLayer, 2);
    EXPECT_FLOAT_EQ(interface().fogColor[2], 0.7f);
    // A short Update leaves the first sky's fog as it is, since there is no fade to run.
    interface().Update(0.04f);
    EXPECT_FLOAT_EQ(interface().fogColor[2], 0.7f);

    interface().ApplySkyBox(0, 0);
    EXPECT_EQ(interface().skyLayer, 1);
    EXPECT_EQ(interface().skyTransitionTime, 0.0f);
    interface().Update(15.0f);
    EXPECT_NEAR(interface().fogColor[2], 0.4f, 1e-4);
    interface().Update(20.0f);
    EXPECT_FLOAT_EQ(interface().fogColor[2], 0.1f);

    // An entry whose texture is no resource changes nothing but the time.
    client.renderSettings.anomalySkyLayers = {{99, 1.0f, 1.0f, 1.0f}};
    // Texture 99 lies beyond the four registered shader names, so the layer and the fog target
    // stay; only the transition time goes back to 0.
    interface().ApplySkyBox(0, 0);
    EXPECT_EQ(interface().skyLayer, 1);
    EXPECT_FLOAT_EQ(interface().fogTarget[0], 0.1f);
    EXPECT_EQ(interface().skyTransitionTime, 0.0f);
}

TEST_F(InterfaceGameTest, TheSkyMaterialBlendsFromTheSkyBeforeToTheNewOne)
{
    using Names = std::vector<std::string>;
    // The first texture name becomes the new sky and the second the previous one. ApplySkyBox also
    // zeroes texturesLoaded. Texture 2 names sky_noon, the second shader name added.
    client.renderSettings.anomalySkyLayers = {{1, 0.1f, 0.1f, 0.1f}, {2, 0.5f, 0.6f, 0.7f}, {3, 0.9f, 0.9f, 0.9f}};
    interface().OnEnteredGame();
    // The first sky has nothing to blend from: both names are its own, and
    // the single name the stage had makes room for the second.
    Dome().texturesLoaded = 1;
    interface().ApplySkyBox(0, 7);
    EXPECT_EQ(DomeNames(), (Names{"sky_noon", "sky_noon"}));
    // The textures are looked up again by their new names on the next use.
    EXPECT_EQ(Dome().texturesLoaded, 0);

    // Once the dome stands in the view, each sky blends from the one before.
    interface().Update(0.04f);
    ASSERT_NE(interface().GetSkyObject(0), nullptr);
    Dome().texturesLoaded = 1;
    interface().ApplySkyBox(0, 0);
    EXPECT_EQ(DomeNames(), (Names{"sky_dawn", "sky_noon"}));
    EXPECT_EQ(Dome().texturesLoaded, 0);
    // Entry 5 mod 3 = 2 gives texture 3, sky_night; the previous sky, sky_dawn, moves to second
    // place.
    interface().ApplySkyBox(0, 5);
    EXPECT_EQ(DomeNames(), (Names{"sky_night", "sky_dawn"}));

    // A stage with more names keeps the rest.
    DomeNames().push_back("sky_extra");
    // Entry 1 gives texture 2, sky_noon, ahead of sky_night; only the first two names change.
    interface().ApplySkyBox(0, 1);
    EXPECT_EQ(DomeNames(), (Names{"sky_noon", "sky_night", "sky_extra"}));
    DomeNames().pop_back();

    // After a teleport the dome is made again: no blend from the old world's sky.
    interface().Reset();
    interface().ApplySkyBox(0, 2);
    EXPECT_EQ(DomeNames(), (Names{"sky_night", "sky_night"}));
    EXPECT_FLOAT_EQ(interface().fogColor[0], 0.9f);
}

TEST_F(InterfaceGameTest, WithoutTheSkyTextureOrTheSkyMaterialOnlyTheFadeRestarts)
{
    using Names = std::vector<std::string>;
    // In every case ApplySkyBox finds no usable texture, material or sky prototype. The dome's
    // names and texturesLoaded stay as they are, and so do the layer and fog target (texture 2,
    // fog 0.5). Only skyTransitionTime, set to 12 beforehand, goes back to 0.
    interface().OnEnteredGame();
    client.renderSettings.anomalySkyLayers = {{2, 0.5f, 0.6f, 0.7f}};
    interface().ApplySkyBox(0, 0);
    ASSERT_EQ(DomeNames(), (Names{"sky_noon", "sky_noon"}));

    struct Case {
        const char* what;
        std::vector<SkyLayer> layers;
        // Run before the sky is applied.
        std::function<void()> prepare;
    };
    const auto keep = [] {};
    const Case cases[] = {
        {"no layers", {}, keep},
        {"texture 0", {{0, 1.0f, 1.0f, 1.0f}}, keep},
        {"texture past the Shaders list", {{5, 1.0f, 1.0f, 1.0f}}, keep},
        {"texture -1", {{-1, 1.0f, 1.0f, 1.0f}}, keep},
        {"an empty texture name", {{5, 1.0f, 1.0f, 1.0f}}, [this] { registry.GetShaders().Add(""); }},
        // The dome's entry names no material of the table.
        {"no material", {{1, 1.0f, 1.0f, 1.0f}},
         [this] {
             // Refilling keeps sky textures 1 to 3 but replaces the dome's entry 4 with a name no
             // material script defines.
             registry.GetShaders().Clear();
             for (const char* name : {"sky_dawn", "sky_noon", "sky_night", "nothing"})
                 registry.GetShaders().Add(name);
         }},
        // Replacing the prototype frees it: the interface lets its sky go first.
        {"a sky prototype without material", {{1, 1.0f, 1.0f, 1.0f}},
         [this] {
             interface().Reset();
             AddRecords({PrototypeRecord("Object", 3936, "SkyDome")});
         }},
        {"no sky object prototype", {{1, 1.0f, 1.0f, 1.0f}},
         [this] {
             interface().Reset();
             AddRecords({PrototypeRecord("Modifier", 3936, "NotASky")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in order on one fixture, so each prepare step sees the registry and
        // prototypes that earlier cases left.
        c.prepare();
        Dome().texturesLoaded = 1;
        interface().skyTransitionTime = 12.0f;
        client.renderSettings.anomalySkyLayers = c.layers;
        interface().ApplySkyBox(0, 0);
        EXPECT_EQ(DomeNames(), (Names{"sky_noon", "sky_noon"}));
        EXPECT_EQ(Dome().texturesLoaded, 1);
        EXPECT_EQ(interface().skyLayer, 2);
        EXPECT_FLOAT_EQ(interface().fogTarget[0], 0.5f);
        EXPECT_EQ(interface().skyTransitionTime, 0.0f);
    }
}

TEST_F(InterfaceGameTest, TheSkyAndTheSnowStandOverTheEyeOutsideAnyWorld)
{
    // The dome sits at x 0 and y 0, 150000 above the eye's height (eye 500 gives 150500). The snow
    // sits over the eye itself, 80 higher. Neither object belongs to a world; later placements
    // move the same objects rather than making new ones.
    interface().OnEnteredGame();
    ViewCamera& camera = interface().camera;
    camera.eye[0] = 300.0f;
    camera.eye[1] = -200.0f;
    camera.eye[2] = 500.0f;
    interface().PlaceSkyObjects();
    Entity* dome = interface().GetSkyObject(0);
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(dome->GetPrototype()->GetId(), 3936);
    EXPECT_EQ(dome->GetWorld(), nullptr);
    // A prototype that is not there makes no object.
    EXPECT_EQ(interface().GetSkyObject(1), nullptr);
    EXPECT_EQ(interface().GetSkyObject(2), nullptr);
    const auto position = [](Entity* entity) { return static_cast<Object*>(entity)->GetAbsolutePosition(); };
    const auto expectAt = [&position](Entity* entity, float x, float y, float z) {
        const engine::Vec3 at = position(entity);
        EXPECT_FLOAT_EQ(at.x, x);
        EXPECT_FLOAT_EQ(at.y, y);
        EXPECT_FLOAT_EQ(at.z, z);
    };
    expectAt(dome, 0.0f, 0.0f, 150500.0f);

    // Out of the snow season no snowfall; in it, one 80 over the eye.
    interface().PlaceSnowEffect(false);
    EXPECT_EQ(interface().GetSnowEffect(), nullptr);
    interface().PlaceSnowEffect(true);
    Entity* snow = interface().GetSnowEffect();
    ASSERT_NE(snow, nullptr);
    EXPECT_TRUE(snow->IsA(Kind::kEffect));
    EXPECT_EQ(snow->GetWorld(), nullptr);
    expectAt(snow, 300.0f, -200.0f, 580.0f);

    // The same objects follow the eye; a reset drops them.
    camera.eye[2] = 900.0f;
    interface().PlaceSkyObjects();
    interface().PlaceSnowEffect(true);
    EXPECT_EQ(interface().GetSkyObject(0), dome);
    EXPECT_EQ(interface().GetSnowEffect(), snow);
    EXPECT_FLOAT_EQ(position(dome).z, 150900.0f);
    EXPECT_FLOAT_EQ(position(snow).z, 980.0f);
    // Reset removes both objects, so the next placement creates new ones.
    interface().Reset();
    EXPECT_EQ(interface().GetSkyObject(0), nullptr);
    EXPECT_EQ(interface().GetSnowEffect(), nullptr);
}

TEST_F(InterfaceGameTest, DisconnectReasonsShowInTheNoticeOrOnTheLoginScreen)
{
    // With no Login dialog open, a reason opens the Disconnect dialog with the reason's key as its
    // text. Reasons 9 and -1 give the lost-connection key, 0 gives server stop and 5 gives connect
    // failed. While Login is open, the reason is written into its ConsoleDisplay text instead, and
    // no Disconnect dialog opens.
    ShowDisconnectReason(9);
    ASSERT_EQ(disconnectTexts().size(), 1u);
    EXPECT_EQ(disconnectTexts()[0], "DISCONNECT_REASON_LOST_CONNECTION");
    EXPECT_STREQ(DisconnectReasonKey(0), "DISCONNECT_REASON_SERVER_STOP");
    EXPECT_STREQ(DisconnectReasonKey(5), "DISCONNECT_REASON_CONNECT_FAILED");
    EXPECT_STREQ(DisconnectReasonKey(-1), "DISCONNECT_REASON_LOST_CONNECTION");

    // Every dialog is closed first, so Login is the only one open.
    client.dialogManager.DestroyAll();
    ASSERT_TRUE(client.dialogManager.OpenDialog("Login"));
    ShowDisconnectReason(5);
    EXPECT_EQ(disconnectTexts().size(), 1u);
    EXPECT_FALSE(IsOpen("Disconnect"));
    DialogText* console = client.dialogManager.GetDialogInfo("Login")->openRoot->FindChild("ConsoleDisplay")->AsText();
    EXPECT_GT(console->GetCharCount(false), 0);
}

TEST_F(InterfaceGameTest, PremiumTimeDropsAMinuteEveryMinute)
{
    // Counting from 100000, the steps 59960 and 40 make one minute, so 10 drops to 9. The next
    // steps, 30000 and 29999, make 59999 ms, which is not yet a minute. One more millisecond
    // completes the second minute and gives 8.
    interface().OnEnteredGame();
    hero->AddPremiumMinutes(10);
    client.currentTime = 100000;
    interface().Update(0.04f);
    for (const int32_t step : {59960, 40, 30000, 29999})
        client.currentTime += step, interface().Update(0.04f);
    EXPECT_EQ(hero->GetPremiumMinutes(), 9u);
    client.currentTime += 1;
    interface().Update(0.04f);
    EXPECT_EQ(hero->GetPremiumMinutes(), 8u);
    // Not while the robot's updates wait.
    interface().AddTrackedObject(robot);
    client.currentTime += 60000;
    interface().Update(0.04f);
    EXPECT_EQ(hero->GetPremiumMinutes(), 8u);
    interface().ClearLists();
}

TEST_F(InterfaceGameTest, PartyFlagsFollowTheRobotsName)
{
    // MarkOwnPartyFlag sets the party flag on robots named like the player's robot: here the robot
    // itself and its namesake. ClearPartyFlags clears it on all three, including the one set by
    // hand. Without a hero handle, MarkPartyFlagByName returns false.
    interface().OnEnteredGame();
    Robot* namesake = Create<Robot>(GetPrototypeById(kRobotId));
    namesake->SetName("Walker One");
    Robot* stranger = Create<Robot>(GetPrototypeById(kRobotId));
    stranger->SetName("Other");
    interface().MarkOwnPartyFlag();
    EXPECT_TRUE(robot->GetParty());
    EXPECT_TRUE(namesake->GetParty());
    EXPECT_FALSE(stranger->GetParty());
    stranger->SetParty(true);
    interface().ClearPartyFlags();
    for (Robot* each : {robot, namesake, stranger})
        EXPECT_FALSE(each->GetParty());

    interface().SetHeroHandle(0);
    EXPECT_FALSE(interface().MarkPartyFlagByName(true));
}

TEST_F(InterfaceGameTest, TheRobotsDestructionDropsTheOrdersAndOpensTheDeathNotice)
{
    // OnRobotDestroyed clears the attack and move targets, closes InvCargo and opens RobotDeath.
    // An attack target deleted from the world is also cleared to 0.
    interface().OnEnteredGame();
    ASSERT_TRUE(client.dialogManager.OpenDialog("InvCargo"));
    Robot* enemy = Create<Robot>(GetPrototypeById(kRobotId));
    interface().SetAttackTarget(enemy);
    interface().SetMoveTarget(enemy);
    interface().OnRobotDestroyed(0);
    EXPECT_EQ(interface().attackTarget, 0u);
    EXPECT_EQ(interface().moveTarget, 0u);
    EXPECT_FALSE(IsOpen("InvCargo"));
    EXPECT_TRUE(IsOpen("RobotDeath"));

    // A target that goes is forgotten.
    interface().SetAttackTarget(enemy);
    world->DeleteEntity(enemy);
    EXPECT_EQ(interface().attackTarget, 0u);
}

TEST_F(InterfaceGameTest, WeaponRangesComeFromTheTwoWeaponSlots)
{
    // Slot 8, read from the second-slot list, fills ranges 0 and 1: 550 (40 plus 500) and 40. Slot
    // 9, from the installed list, fills ranges 2 and 3. A handle there that resolves to nothing
    // zeroes both, which also clears the earlier 7. Without a hero handle, range 0 drops to 0.
    interface().OnEnteredGame();
    auto* gun = Create<Item>(GetPrototypeById(kGunId));
    std::vector<uint32_t>& installed = *robot->GetContents(Robot::kPlaceSlots, 0);
    std::vector<uint32_t>& second = *robot->GetContents(Item::kPlaceSecondSlots, 0);
    ASSERT_GT(installed.size(), 9u);
    ASSERT_GT(second.size(), 9u);
    interface().weaponRanges[3] = 7.0f;
    // Slot 8 from its second list, slot 9 holds a handle that resolves to
    // nothing.
    second[8] = gun->GetHandle();
    installed[9] = 0xDEAD;
    interface().UpdateWeaponStats();
    EXPECT_FLOAT_EQ(interface().weaponRanges[0], 550.0f);
    EXPECT_FLOAT_EQ(interface().weaponRanges[1], 40.0f);
    EXPECT_EQ(interface().weaponRanges[2], 0.0f);
    EXPECT_EQ(interface().weaponRanges[3], 0.0f);

    installed[9] = gun->GetHandle();
    interface().UpdateWeaponStats();
    EXPECT_FLOAT_EQ(interface().weaponRanges[2], 550.0f);
    interface().SetHeroHandle(0);
    interface().UpdateWeaponStats();
    EXPECT_EQ(interface().weaponRanges[0], 0.0f);
}

} // namespace
