/*
 * Tests the global map screen. The world-to-picture mapping and the party request period are
 * checked as plain functions, and the sample world's named places are checked against its map
 * picture. The rest runs the map in a game whose window is twice the interface size. Those cases
 * open the map from the HUD button or the dialog manager, read scroll state through
 * GetGlobalMapScroll, and move the pointer in window pixels. They read markers from the
 * GlobalMapMarkers singleton, which holds them only after Item_GlobalMapView_Show. A last fixture
 * checks that the HUD's weapon pictures follow the robot's weapon slots.
 */
#include "game/base/StartupValues.h"
#include "game/base/BitStreamStrings.h"
#include "game/client/ChatMessages.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/EntityMessages.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/Item.h"
#include "game/model/Object.h"
#include "game/screens/GlobalMap.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/TextMarkup.h"
#include "game/render3d/RenderSettings.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/ScreenRows.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

// Server id given to the scripted blaster; the weapon test finds it by this id and later moves it.
constexpr uint32_t kGlobalMapInGameGun = 20;
constexpr int32_t kKeyEscape = 6;
constexpr int32_t kKeyAutoFire = 80;
// Nation values written into party markers.
constexpr int32_t kNationOwn = 1;
constexpr int32_t kNationFriend = 2;
constexpr int32_t kNationHostile = 3;
// Prototype of the unnamed party member; the tooltip must show this prototype's name.
constexpr int32_t kGlobalMapInGameScoutPrototype = 740;
// The map's window: the picture's viewport in the layout.
constexpr int32_t kWindowLeft = 10;
constexpr int32_t kWindowRight = 790;
// The picture's laid-out x before any scroll offset; the scroll offsets in these tests are
// measured from it.
constexpr int32_t kPictureBaseX = -112;

// A 1024 picture puts world 0,0 at 512,512. At 128 units per pixel, 12800 is 100 pixels right, and
// -6400 is 50 pixels down because picture y runs opposite to world y. A 512 picture halves the
// offsets to 306,281. The point -65536,65536 lands exactly on the corner 0,0.
TEST(GlobalMapPoint, OneMapPixelIs128WorldUnitsAroundTheCentre)
{
    GlobalMapInfo map;
    struct Case {
        float pictureSide;
        float x;
        float y;
        float mapX;
        float mapY;
    };
    for (const Case& c : {Case{1024.0f, 12800.0f, -6400.0f, 612.0f, 562.0f}, Case{1024.0f, 0.0f, 0.0f, 512.0f, 512.0f},
                          Case{512.0f, 12800.0f, -6400.0f, 306.0f, 281.0f},
                          Case{1024.0f, -65536.0f, 65536.0f, 0.0f, 0.0f}}) {
        const engine::Vec2 point = GlobalMapPoint(map, c.pictureSide, c.pictureSide, c.x, c.y);
        EXPECT_FLOAT_EQ(point.x, c.mapX) << c.x;
        EXPECT_FLOAT_EQ(point.y, c.mapY) << c.y;
    }
}

// Periods convert at 40 ms per tick, rounded down but never below 1 for a positive period: 1 and
// 39 ms give 1, and 1039.9 gives 25. Zero, negative and NaN give 0. A huge period is capped at the
// uint32 maximum divided by 40.
TEST(GlobalMapPoint, PartyRequestPeriodInTicks)
{
    struct Case {
        float ms;
        uint32_t ticks;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 1}, Case{39.0f, 1}, Case{40.0f, 1}, Case{1000.0f, 25},
                          Case{1039.9f, 25}, Case{-5.0f, 0}, Case{NAN, 0}, Case{1e20f, 4294967295u / 40}})
        EXPECT_EQ(PartyRequestTicks(c.ms), c.ticks) << c.ms;
}

// Every place the sample world's map names stands on the island: in the
// world on its walk grid, and on the map picture where the map shows it, on
// land rather than in the picture's sea (blue over red and green).
TEST(SampleWorldMap, EveryPlaceItNamesStandsOnTheIsland)
{
    // The search paths belong to the FileUtils singleton, so they are saved and put back around
    // the sample world load.
    const std::vector<std::string> saved = engine::FileUtils::getInstance()->getSearchPaths();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    {
        // The manager lives in its own block, so it is destroyed before the search paths are
        // restored.
        WorldManager manager;
        manager.LoadPrototypes();
        ASSERT_TRUE(manager.LoadWorld("Sample"));
        World* world = manager.GetCurrentWorld();
        engine::Image picture;
        ASSERT_TRUE(picture.initWithImageFile(std::string(KORVANT_RESOURCES) + "worlds/Sample/map.png"));
        const int width = picture.getWidth();
        const int height = picture.getHeight();
        // Bytes per pixel come from the data length over the pixel count, so the indexing below
        // works for three- or four-byte pixels.
        const size_t bytes = static_cast<size_t>(picture.getDataLen()) / (static_cast<size_t>(width) * height);
        const GlobalMapInfo& map = world->GetGlobalMap();
        EXPECT_FALSE(map.marks.empty());
        for (const GlobalMapInfo::MapMark& mark : map.marks) {
            SCOPED_TRACE(mark.name);
            // Each mark must have a walk-grid cell at its world point.
            EXPECT_NE(world->GetLayerGrid().GetCellAtWorld(mark.x, mark.y), nullptr) << mark.x << " " << mark.y;
            const engine::Vec2 point = GlobalMapPoint(map, static_cast<float>(width), static_cast<float>(height),
                                                      static_cast<float>(mark.x), static_cast<float>(mark.y));
            const int column = static_cast<int>(point.x);
            const int row = static_cast<int>(point.y);
            ASSERT_TRUE(column >= 0 && column < width && row >= 0 && row < height) << column << " " << row;
            const unsigned char* p = picture.getData() + (static_cast<size_t>(row) * width + column) * bytes;
            // A pixel counts as sea when blue exceeds red by more than 40 and green by more than
            // 20.
            EXPECT_FALSE(p[2] > p[0] + 40 && p[2] > p[1] + 20)
                << "sea at " << column << " " << row << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        manager.UnloadWorlds();
    }
    engine::FileUtils::getInstance()->setSearchPaths(saved);
}

// The player in game on a window of twice the interface's size, so that the
// interface scale is 2.
class GlobalMapInGame : public InGameTest {
protected:
    // The base SetUp reads the window size globals, so they are set before it runs. TearDown
    // restores them after the base has finished.
    void SetUp() override
    {
        _width = WindowWidth;
        _height = WindowHeight;
        WindowWidth = 1600;
        WindowHeight = 1200;
        InGameTest::SetUp();
    }
    void TearDown() override
    {
        // The tap is cleared first, so a lambda capturing a test's locals is not called during
        // teardown.
        SetRequestTap({});
        InGameTest::TearDown();
        WindowWidth = _width;
        WindowHeight = _height;
    }

    DialogButton* Button(const char* dialog, std::initializer_list<const char*> path)
    {
        DialogItem* item = ItemOf(dialog, path);
        return item ? item->AsButton() : nullptr;
    }
    bool OpenMap()
    {
        // The map is opened through the HUD's button, so the tests also see that button's checked
        // state.
        game::testing::PressButton(Button("Game", {"OpenWorldMap"}));
        return dialogs().IsOpen("GlobalMap");
    }
    DialogItem* MapView() { return ItemOf("GlobalMap", {"MapView"}); }
    DialogImage* Picture()
    {
        DialogItem* item = ItemOf("GlobalMap", {"MapImage"});
        return item ? item->AsImage() : nullptr;
    }
    GlobalMapScroll Scroll()
    {
        GlobalMapScroll scroll;
        DialogItem* view = MapView();
        // A missing view or scroll state fails the test without aborting it, and a default scroll
        // is returned.
        EXPECT_TRUE(view && GetGlobalMapScroll(*view, scroll));
        return scroll;
    }
    World* CurrentWorld() { return client().worldManager.GetCurrentWorld(); }
    engine::Vec3 RobotPosition()
    {
        const auto* robot = dynamic_cast<const Object*>(Find(kRobot));
        return robot ? robot->GetPosition() : engine::Vec3();
    }
    // The world point's place on the screen, on the picture as it lies now.
    engine::Vec2 OnScreen(float x, float y)
    {
        DialogImage* picture = Picture();
        // The picture's current x and y already include the scroll offset, so the result is where
        // the point is drawn now.
        const engine::Vec2 point = GlobalMapPoint(CurrentWorld()->GetGlobalMap(), static_cast<float>(picture->w),
                                                  static_cast<float>(picture->h), x, y);
        return {static_cast<float>(picture->x) + point.x, static_cast<float>(picture->y) + point.y};
    }
    // The pointer over a virtual point (the window is twice as large).
    void PointAt(const engine::Vec2& at)
    {
        // Window pixels are twice the interface's, so interface point 600,400 becomes 1200,800.
        dialogs().OnMouseMove(static_cast<int32_t>(at.x * 2.0f), static_cast<int32_t>(at.y * 2.0f));
    }
    DialogText* ToolTipText()
    {
        DialogItem* item = ItemOf("GlobalMap", {"MapView", "ToolTips", "Say"});
        return item ? item->AsText() : nullptr;
    }
    const GlobalMapMarker* MarkerAt(int32_t entry, const engine::Vec2& at)
    {
        for (const GlobalMapMarker& marker : GlobalMapMarkers::Instance().GetMarkers()) {
            // A match needs the entry and a position within 0.01, so callers pass the exact
            // expected screen point.
            if (marker.entry == entry && std::fabs(marker.x - at.x) < 0.01f && std::fabs(marker.y - at.y) < 0.01f)
                return &marker;
        }
        return nullptr;
    }
    PartyMarker Member(const std::string& name, int32_t iconKind, int32_t nation, const engine::Vec3& at,
                       int32_t prototypeId = 0)
    {
        PartyMarker member;
        member.name = name;
        member.iconKind = iconKind;
        member.nation = nation;
        // World coordinates are truncated to integers, as the party message carries them.
        member.x = static_cast<int32_t>(at.x);
        member.y = static_cast<int32_t>(at.y);
        member.prototypeId = prototypeId;
        return member;
    }
    // SettingsColor holds alpha first; this reorders it to red, green, blue, alpha to match the
    // colour escapes.
    static engine::Color4F Colour(const SettingsColor& c) { return engine::Color4F{c[1], c[2], c[3], c[0]}; }

private:
    int32_t _width = 0;
    int32_t _height = 0;
};

TEST_F(GlobalMapInGame, OpensOnTheRobotKeepsTheHudKeysAndClosesOnEscape)
{
    ASSERT_TRUE(EnterGame());
    ASSERT_FLOAT_EQ(dialogs().GetScale(), 2.0f);
    ASSERT_TRUE(OpenMap());
    EXPECT_EQ(Button("Game", {"OpenWorldMap"})->GetState(), DialogButton::kChecked);
    DialogImage* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSpriteNames(), "worlds/Sample/map");

    // The robot lies at the middle of the picture as laid out: the middle
    // of the map's window.
    const engine::Vec3 robot = RobotPosition();
    const engine::Vec2 shown = OnScreen(robot.x, robot.y);
    const GlobalMapScroll scroll = Scroll();
    EXPECT_EQ(scroll.baseX, kPictureBaseX);
    // Under the default centre the robot is drawn 512 past the picture's laid-out corner on both
    // axes, within one pixel.
    EXPECT_NEAR(shown.x, static_cast<float>(scroll.baseX + 512), 1.0f);
    EXPECT_NEAR(shown.y, static_cast<float>(scroll.baseY + 512), 1.0f);
    // The drawn position of the picture is its base plus the scroll offset.
    EXPECT_EQ(picture->x, scroll.baseX + scroll.offsetX);
    EXPECT_EQ(picture->y, scroll.baseY + scroll.offsetY);

    // The game keys still reach the panel; Escape closes the map.
    const int32_t autoFire = client().interface.autoFire;
    DialogItem* root = dialogs().FindEscapeDialogRoot();
    ASSERT_EQ(root, Root("GlobalMap"));
    // The auto-fire key sent to the map's root must still change the interface's auto fire, and
    // the root answers 0 to screen query 4.
    root->Call(kEventKeyDown, kKeyAutoFire, 0);
    EXPECT_NE(client().interface.autoFire, autoFire);
    EXPECT_EQ(root->Call(kEventScreenQuery, 4, 0), 0);
    root->Call(kEventKeyDown, kKeyEscape, 0);
    // The close button's command, run as the main loop runs the console.
    ExecuteCommandBuffer();
    ASSERT_TRUE(FramesUntil([&] { return !dialogs().IsOpen("GlobalMap"); }));
    EXPECT_NE(Button("Game", {"OpenWorldMap"})->GetState(), DialogButton::kChecked);
}

TEST_F(GlobalMapInGame, TheLimitKeepsTheMapOverTheWindow)
{
    ASSERT_TRUE(EnterGame());
    // The world's origin at the map's left edge: the robot near it would
    // show the sea beyond the limit, so the picture's edge stops at the
    // window's edge and the robot lies left of the middle.
    CurrentWorld()->GetGlobalMap().centerX = 0;
    ASSERT_TRUE(OpenMap());
    const GlobalMapScroll scroll = Scroll();
    // The clamp puts the picture's left edge on the window's left edge: an offset of 10 - (-112) =
    // 122.
    EXPECT_EQ(scroll.offsetX, kWindowLeft - kPictureBaseX);
    EXPECT_EQ(Picture()->x, kWindowLeft);
    const engine::Vec3 robot = RobotPosition();
    // The robot then lies more than 100 pixels left of the middle.
    EXPECT_LT(OnScreen(robot.x, robot.y).x, static_cast<float>(scroll.baseX + 512 - 100));

    // A limit narrower than the window: the right edge wins.
    GlobalMapInfo& map = CurrentWorld()->GetGlobalMap();
    // A limit only 200 wide cannot meet both window edges. The clamp puts its right end, 600, on
    // the window's right edge: 790 + 112 - 600 = 302.
    map.centerX = 512;
    map.limitX1 = 400;
    map.limitX2 = 600;
    // Closing and reopening lays the picture out again, so the new limit takes effect.
    ASSERT_TRUE(dialogs().CloseDialog("GlobalMap"));
    ASSERT_TRUE(dialogs().OpenDialog("GlobalMap"));
    EXPECT_EQ(Scroll().offsetX, kWindowRight - kPictureBaseX - 600);
}

TEST_F(GlobalMapInGame, DragsAtTheInterfaceScaleAndEndsADragReleasedOutside)
{
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenMap());
    const GlobalMapScroll before = Scroll();
    // Away from the view point in the middle.
    PointAt({600.0f, 400.0f});
    ASSERT_EQ(dialogs().hoveredId, MapView()->id);
    // Pressing over the map view starts the drag.
    dialogs().OnMouseButton(0, true);
    EXPECT_TRUE(Scroll().dragging);
    // From 1200,800 to 1210,806 is 10 and 6 window pixels, which at scale 2 move the picture 5 and
    // 3.
    dialogs().OnMouseMove(1210, 806);
    EXPECT_EQ(Scroll().offsetX, before.offsetX + 5);
    EXPECT_EQ(Scroll().offsetY, before.offsetY + 3);
    EXPECT_EQ(Picture()->x, before.baseX + before.offsetX + 5);
    // Slow steps of one pixel add up.
    dialogs().OnMouseMove(1211, 806);
    dialogs().OnMouseMove(1212, 806);
    EXPECT_EQ(Scroll().offsetX, before.offsetX + 6);

    // Released over the close button's corner, outside the map: the drag
    // ends at the next tick.
    PointAt({790.0f, 590.0f});
    // A release outside the view leaves the drag running. The next Update ends it, and later
    // pointer moves leave the offset alone.
    dialogs().OnMouseButton(0, false);
    EXPECT_TRUE(Scroll().dragging);
    dialogs().Update();
    EXPECT_FALSE(Scroll().dragging);
    const int32_t kept = Scroll().offsetX;
    PointAt({700.0f, 400.0f});
    EXPECT_EQ(Scroll().offsetX, kept);
}

TEST_F(GlobalMapInGame, AsksForThePartyEvery25TicksWhileOpenAndNeverWithAPeriodOf0)
{
    ASSERT_TRUE(EnterGame());
    int32_t tick = 0;
    std::vector<int32_t> asked;
    SetRequestTap([&](const netkit::BitStream& request) {
        if (request.GetNumberOfBytesUsed() > 0 && request.GetData()[0] == PositionInPartyRequest::kId)
            asked.push_back(tick);
    });
    // The value the settings hold before their file is read.
    client().worldManager.GetGameSettings().partyPositionUpdateTime = 1000.0f;
    ASSERT_TRUE(dialogs().OpenDialog("GlobalMap"));
    // A 1000 ms period is 25 ticks, and the first request goes out on the first update after
    // opening: ticks 1, 26, 51 and 76 within 100.
    for (tick = 1; tick <= 100; ++tick)
        dialogs().Update();
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 26, 51, 76}));
    ASSERT_TRUE(dialogs().CloseDialog("GlobalMap"));
    // All four requests must also reach the server and decode as party position requests.
    ASSERT_TRUE(server.WaitForCount(PositionInPartyRequest::kId, 4));
    for (size_t i = 0; i < 4; ++i) {
        PositionInPartyRequest request;
        EXPECT_TRUE(server.WaitForRequest(request, i));
    }

    asked.clear();
    // A zero period turns the requests off rather than sending one every tick, so the server's
    // count stays at 4.
    client().worldManager.GetGameSettings().partyPositionUpdateTime = 0.0f;
    ASSERT_TRUE(dialogs().OpenDialog("GlobalMap"));
    for (tick = 1; tick <= 100; ++tick)
        dialogs().Update();
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.MessagesWithId(PositionInPartyRequest::kId).size(), 4u);
}

TEST_F(GlobalMapInGame, ThePartyShowsByCrimeAndNationAndIsNamedLiterally)
{
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenMap());
    const engine::Vec3 robot = RobotPosition();
    const std::string literal = "%s%n\x01\tkid";
    PartyPositionsMessage party;
    // The offsets are multiples of 1280 world units, 10 picture pixels at 128 units each, with y
    // flipped. Relative to the robot, Ann lands at +10,+10, the scout at 0,+20 and the third
    // member at -30,0.
    party.markers = {
        Member("Ann", 0, kNationOwn, robot + engine::Vec3(1280.0f, -1280.0f, 0.0f)),
        // A clean member of a hostile nation, known by its robot.
        Member("", 1, kNationHostile, robot + engine::Vec3(0.0f, -2560.0f, 0.0f), kGlobalMapInGameScoutPrototype),
        Member(literal, 2, kNationFriend, robot + engine::Vec3(-3840.0f, 0.0f, 0.0f)),
    };
    Send(party);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(client().interface.partyMarkers.size(), 3u);

    DialogItem* view = MapView();
    Item_GlobalMapView_Show(view);
    const engine::Vec2 centre = OnScreen(robot.x, robot.y);
    const auto& markers = GlobalMapMarkers::Instance().GetMarkers();
    ASSERT_FALSE(markers.empty());
    // The player's own marker comes first, under the clean entry.
    EXPECT_EQ(markers[0].entry, RenderSettings::kMarkerPlayerClean);
    const engine::Vec2 ann{centre.x + 10.0f, centre.y + 10.0f};
    const engine::Vec2 scout{centre.x, centre.y + 20.0f};
    const engine::Vec2 kid{centre.x - 30.0f, centre.y};
    // Icon kinds 0, 1 and 2 give the ranger, pirate and crime entries here.
    EXPECT_NE(MarkerAt(RenderSettings::kMarkerPlayerRanger, ann), nullptr);
    EXPECT_NE(MarkerAt(RenderSettings::kMarkerPlayerPirate, scout), nullptr);
    EXPECT_NE(MarkerAt(RenderSettings::kMarkerPlayerCrime, kid), nullptr);
    // The world's quest mark, inside the window.
    const auto& marks = CurrentWorld()->GetGlobalMap().marks;
    const auto quest = std::find_if(marks.begin(), marks.end(), [](const auto& mark) { return mark.type == 4; });
    ASSERT_NE(quest, marks.end());
    EXPECT_NE(MarkerAt(RenderSettings::kMarkerQuest, OnScreen(static_cast<float>(quest->x), static_cast<float>(quest->y))),
              nullptr);
    // The player, three members and the quest mark make five.
    EXPECT_EQ(markers.size(), 5u);

    // Four colours told apart.
    auto& colours = client().renderSettings.relationColors;
    // Each relation gets its own colour, so the colour escape in a tooltip shows which relation
    // was chosen.
    colours[RenderSettings::kRanger] = {1.0f, 0.2f, 0.6f, 1.0f};
    colours[RenderSettings::kClean] = {1.0f, 1.0f, 1.0f, 1.0f};
    colours[RenderSettings::kCriminal] = {1.0f, 1.0f, 0.8f, 0.2f};
    colours[RenderSettings::kPirate] = {1.0f, 0.9f, 0.1f, 0.1f};
    DialogText* say = ToolTipText();
    ASSERT_NE(say, nullptr);
    // From the top down and then to the left: the tooltip shows above the
    // pointer and to its right.
    PointAt({ann.x, ann.y});
    EXPECT_EQ(say->GetSourceText(), FormatColorEscape(Colour(colours[RenderSettings::kRanger])) + "Ann");
    // The pointer lies slightly off the marker and still hits it. The unnamed member shows its
    // prototype's name in the pirate colour.
    PointAt({scout.x + 2.0f, scout.y - 1.0f});
    const EntityPrototype* scoutPrototype = GetPrototypeById(kGlobalMapInGameScoutPrototype);
    ASSERT_NE(scoutPrototype, nullptr);
    const std::string model = scoutPrototype->GetName();
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(say->GetSourceText(), FormatColorEscape(Colour(colours[RenderSettings::kPirate])) + model);
    EXPECT_EQ(StripTextMarkup(say->GetShownText()), model);
    PointAt({kid.x - 3.0f, kid.y + 3.0f});
    // The name holds format directives and control characters; it must reach both the source and
    // the shown text unchanged.
    EXPECT_EQ(say->GetSourceText(), FormatColorEscape(Colour(colours[RenderSettings::kCriminal])) + literal);
    EXPECT_EQ(StripTextMarkup(say->GetShownText()), literal);
}

TEST_F(GlobalMapInGame, AnAnnouncedCountBeyondTheBodyPlacesTheMembersItHolds)
{
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenMap());
    const engine::Vec3 robot = RobotPosition();
    netkit::BitStream out;
    out.Write(PartyPositionsMessage::kId);
    // The compressed count announces four billion members, but the body that follows holds only
    // Ann's record.
    out.WriteCompressed(uint32_t{4000000000u});
    // One member's fields follow: a flag, the name, the icon kind, x, y and the nation.
    out.Write(true);
    BitStreamWriteString(out, "Ann");
    out.WriteCompressed(uint8_t{0});
    out.Write(static_cast<int32_t>(robot.x) + 1280);
    out.Write(static_cast<int32_t>(robot.y));
    out.WriteCompressed(uint8_t{kNationOwn});
    server.Send(out, address);
    ASSERT_TRUE(Settle());
    // Only the member present in the data is kept.
    ASSERT_EQ(client().interface.partyMarkers.size(), 1u);
    EXPECT_EQ(client().interface.partyMarkers[0].name, "Ann");
    Item_GlobalMapView_Show(MapView());
    // The player, the quest mark and the one member.
    EXPECT_EQ(GlobalMapMarkers::Instance().GetMarkers().size(), 3u);
}

class WeaponItemsInGame : public InGameTest {
protected:
    DialogImage* Picture(const char* weapon)
    {
        DialogItem* item = ItemOf("Game", {weapon, "Weapon"});
        return item ? item->AsImage() : nullptr;
    }
};

TEST_F(WeaponItemsInGame, ShowTheSlotWeaponSelectItAndLoseItWhenItLeaves)
{
    ScriptPlayer();
    // The blaster goes into the robot's slot 8, the slot of the HUD's first weapon record.
    ScriptItem(kGlobalMapInGameGun, game::testing::kBlaster, In(kRobot, 1, 8));
    ASSERT_TRUE(EnterGame());
    Entity* gun = Find(kGlobalMapInGameGun);
    ASSERT_NE(gun, nullptr);
    DialogImage* first = Picture("Weapon1");
    DialogImage* second = Picture("Weapon2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first picture holds the gun's handle as its user pointer and the gun's item image as its
    // shader. The empty second picture holds neither.
    EXPECT_EQ(first->userPointer, reinterpret_cast<void*>(static_cast<intptr_t>(gun->GetHandle())));
    EXPECT_EQ(first->shader, GetItemImageIndex(gun->GetHandle()));
    EXPECT_EQ(second->userPointer, nullptr);
    EXPECT_EQ(second->shader, 0);

    // The picture's tooltip is the weapon's own description.
    DialogText* say = ItemOf("Game", {"ToolTips", "Say"})->AsText();
    ASSERT_NE(say, nullptr);
    say->ClearText();
    // For a picture holding a weapon, the tooltip query returns 1 and fills the text. The empty
    // slot answers 0.
    EXPECT_EQ(first->Call(kEventTooltipQuery, reinterpret_cast<intptr_t>(say), first->id), 1);
    EXPECT_GT(say->GetCharCount(false), 0);
    say->ClearText();
    EXPECT_EQ(ItemOf("Game", {"Weapon2"})->Call(kEventTooltipQuery, reinterpret_cast<intptr_t>(say), 0), 0);

    // A click selects the item's weapon for firing at the target.
    Interface& view = client().interface;
    // With a fire target set, a left-up on a weapon item sets the weapon to fire to that item's
    // number. This holds for the empty second slot too.
    view.fireTarget = gun->GetHandle();
    view.weaponToFire = 0;
    PointerEvent pointer;
    ItemOf("Game", {"Weapon2"})->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    EXPECT_EQ(view.weaponToFire, 2);
    ItemOf("Game", {"Weapon1"})->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    EXPECT_EQ(view.weaponToFire, 1);
    view.fireTarget = 0;

    // The server takes the weapon out of its slot into the cargo.
    EntityReplacedMessage moved;
    moved.entityId = kGlobalMapInGameGun;
    moved.place.container = kRobot;
    moved.place.kind = 0;
    // With slot -1 the gun leaves its weapon slot. Once the message is processed, the first
    // picture drops both its handle and its shader.
    moved.place.slot = -1;
    Send(moved);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(first->userPointer, nullptr);
    EXPECT_EQ(first->shader, 0);
}

} // namespace
