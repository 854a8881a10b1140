// The game entry in the engine's window, where the 3D toolkit loads models:
// what the interface asks the resource registry for before anything is
// shown, and the window's title.

#include "game/client/ClanMessages.h"
#include "game/model/PrototypesManager.h"
#include "game/world/FileBuffer.h"
#include "game/world/ModelRegistry.h"
#include "game/world/Render3D.h"
#include "game/world/ResourceRegistry.h"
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

} // namespace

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
