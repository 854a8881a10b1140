#include "game/base/StartupValues.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/ui/DialogInfo.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

constexpr uint32_t kCity = 60;
// Every service a city can offer.
constexpr uint32_t kAllServices = 0xFFFFFFFF;

// The player in game, the robot inside a city that offers every service, in
// the engine's window, so that each dialog is also drawn.
class AllDialogsInGame : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        Script(game::testing::Created(kCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(kRobotCellX + 2, kRobotCellY));
            BitStreamWriteString(out, "Welcome");
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(kAllServices);
        }));
        ScriptPlayer();
        ASSERT_TRUE(EnterGame());
        ASSERT_TRUE(EnterCity(kCity));
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }

};

} // namespace

// Each dialog of the game's own interface opens in game, runs its ticks, is
// drawn and closes again with nothing in the log but the registrations of
// commands and sprite sheets; the sanitizers watch the rest.
TEST_F(AllDialogsInGame, EveryDeclaredDialogOpensDrawsAndCloses)
{
    std::vector<std::string> names;
    for (const auto& [name, info] : dialogs().GetDialogs())
        names.push_back(name);
    ASSERT_GT(names.size(), 40u);

    for (const std::string& name : names) {
        if (name == "Game" || name == "Location")
            continue;
        SCOPED_TRACE(name);
        engine::testing::LogCapture log;
        dialogs().OpenDialog(name);
        Frames(3);
        DrawClient();
        dialogs().CloseDialog(name);
        Frames(1);
        DrawClient();
        for (const std::string& line : log.lines())
            EXPECT_TRUE(line.starts_with("Register ")) << line;
        EXPECT_FALSE(dialogs().IsOpen(name));
        ASSERT_TRUE(dialogs().IsOpen("Game"));
    }
}
