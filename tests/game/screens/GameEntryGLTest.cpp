// The game entry in the engine's window, where the 3D toolkit loads models:
// what the interface asks the resource registry for before anything is
// shown, and the window's title.

#include "game/base/LocalDateTime.h"
#include "game/render3d/SnowSeason.h"
#include "game/client/ClanMessages.h"
#include "game/client/ClientSettings.h"
#include "game/model/PrototypesManager.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/WorldManager.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/support/X11WindowTitle.h"

#include "tools/prototypes/PrototypeWriter.h"

#include "engine/platform/GLViewImpl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

class GameEntryInWindow : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        ASSERT_TRUE(RendererInit());
    }
    void TearDown() override
    {
        // The loads complete on the director's frames.
        if (Ready())
            FramesUntil([this] {
                gl->drawFrame();
                return ModelLoadsInFlight() == 0;
            });
        InWindow::TearDown();
    }

    // A model entry of its own at the end of the registry's list, so that
    // only a request for it loads it.
    int32_t AddModelEntry(const char* name)
    {
        ResourceList& models = client().resourceRegistry.GetModels();
        models.Add(name);
        return models.Size();
    }
    int32_t HandleOf(int32_t entry)
    {
        return client().resourceRegistry.GetModels().GetEntries().at(static_cast<size_t>(entry - 1)).handle;
    }
    void AddPrototypes(const std::vector<PrototypeRecord>& records)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        client().worldManager.GetPrototypes().Read(file);
    }
};

LocalDateTime TenthOfJanuary()
{
    return {2027, 1, 10, 12, 0, 0};
}
LocalDateTime TenthOfJuly()
{
    return {2027, 7, 10, 12, 0, 0};
}

// The game entry on a date of the snow season or outside it. The season is
// fixed at its first use in the process, so each case runs alone and sets
// the date before the client starts.
class GameEntryInSeason : public GameEntryInWindow {
protected:
    void SetUp() override
    {
        SetLocalDateTimeSource(snow ? TenthOfJanuary : TenthOfJuly);
        GameEntryInWindow::SetUp();
        if (IsSnowSeason() != snow)
            GTEST_SKIP() << "the season was fixed earlier in this process; run the case alone";
    }
    void TearDown() override
    {
        GameEntryInWindow::TearDown();
        SetLocalDateTimeSource(nullptr);
    }

    // Every prototype gets a model entry of its own, so that a handle shows
    // the request for that prototype and no other. The sample set holds some
    // of these prototypes (without models) and lacks the others: the records
    // here replace or add them, and what counts is the request.
    void ExpectModelsAskedForAtTheEntry()
    {
        constexpr int64_t kAhead[] = {131, 132, 1644, 1313, 1314, 2942, 2948, 3936, 3937};
        constexpr int64_t kSnow = 134;
        constexpr int64_t kNotAhead = 2949;
        std::vector<PrototypeRecord> records;
        std::vector<std::pair<int64_t, int32_t>> entries;
        const auto add = [&](const char* kind, int64_t id) {
            const int32_t entry = AddModelEntry("models/crystal");
            entries.emplace_back(id, entry);
            records.push_back(PrototypeRecord(kind, id, "Shown" + std::to_string(id)).Set("model", std::to_string(entry)));
        };
        for (const int64_t id : kAhead)
            add("Object", id);
        add("Effect", kSnow);
        add("Object", kNotAhead);
        AddPrototypes(records);
        for (const auto& [id, entry] : entries)
            ASSERT_EQ(HandleOf(entry), 0) << id;

        ASSERT_TRUE(EnterGame());
        for (const auto& [id, entry] : entries) {
            const bool asked = id == kSnow ? snow : id != kNotAhead;
            EXPECT_EQ(HandleOf(entry) != 0, asked) << "prototype " << id;
        }
    }

    bool snow = false;
};

class GameEntryInSnowSeason : public GameEntryInSeason {
protected:
    GameEntryInSnowSeason() { snow = true; }
};

} // namespace

TEST_F(GameEntryInSeason, OutsideTheSnowSeasonTheNineDisplayModelsAreAskedForAndNotTheSnow)
{
    ExpectModelsAskedForAtTheEntry();
}

TEST_F(GameEntryInSnowSeason, InTheSnowSeasonTheSnowModelIsAskedForWithTheNine)
{
    ExpectModelsAskedForAtTheEntry();
}

TEST_F(GameEntryInWindow, TheModelsShownSoonAfterTheEntryAreAskedForAtTheEntry)
{
    // Two of the prototypes loaded ahead, the route marker among them, and
    // one that is not.
    const int32_t marker = AddModelEntry("models/crystal");
    const int32_t ahead = AddModelEntry("models/building");
    const int32_t other = AddModelEntry("models/sky");
    AddPrototypes({
        PrototypeRecord("Object", 131, "RouteMarker").Set("model", std::to_string(marker)),
        PrototypeRecord("Object", 2948, "Ahead").Set("model", std::to_string(ahead)),
        PrototypeRecord("Object", 2949, "NotAhead").Set("model", std::to_string(other)),
    });
    ASSERT_EQ(HandleOf(marker), 0);
    ASSERT_TRUE(EnterGame());
    EXPECT_NE(HandleOf(marker), 0);
    EXPECT_NE(HandleOf(ahead), 0);
    EXPECT_EQ(HandleOf(other), 0);
}

TEST_F(GameEntryInWindow, TheWindowTitleNamesTheHeroAndTheClanThatTheServerAnnouncedForTheRobot)
{
    // The robot's clan is announced, then announced again under a new name;
    // another clan comes between.
    constexpr int32_t kClan = 7;
    const auto announce = [&](int32_t id, const std::string& name) {
        ClanOuterMessage outer;
        outer.clanId = id;
        outer.name = name;
        Script(game::testing::BytesOf(outer));
    };
    announce(kClan, "Stars");
    announce(8, "Others");
    announce(kClan, "Comets");
    ScriptPlayer(At(kRobotCellX, kRobotCellY), kClan);
    ASSERT_TRUE(EnterGame());
    // What the X server holds for the window, the hero's own name first.
    EXPECT_EQ(X11WindowTitle(gl->view()->getWindow()), "Pilot Comets");
}
