// The hero parameters screen's name and alias panels in the engine's window:
// their text fields need it.

#include "game/base/StartupValues.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/ParamsHeroFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace game::testing {
namespace {

class ParamsHeroInGameGL : public game::testing::InWindow<ParamsHeroInGame> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }

};

} // namespace

TEST_F(ParamsHeroInGameGL, RenamingSendsTheChatCommandAndAnEmptyNameNothing)
{
    ASSERT_TRUE(EnterWith(HeroValues()));
    ASSERT_TRUE(OpenHero());
    DialogItem* panel = Part({"ChangeName"});
    EXPECT_FALSE(Visible(panel));
    Click(Part({"HeroName"}));
    ASSERT_TRUE(Visible(panel));
    // The field takes the focus at the next tick.
    Frame();
    EXPECT_EQ(dialogs().focusedId, panel->FindChild("EditText")->id);

    Click(panel->FindChild("Ok"));
    EXPECT_TRUE(Visible(panel));
    panel->FindChild("EditText")->AsTextField()->SetText("Bob");
    ASSERT_EQ(panel->FindChild("EditText")->AsTextField()->GetText(), "Bob");
    ASSERT_TRUE(panel->FindChild("Ok")->IsEnabled());
    Click(panel->FindChild("Ok"));
    EXPECT_FALSE(Visible(panel));
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 1));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/chname Bob"}));

    // A name of format signs goes as it is.
    Click(Part({"HeroNameAlias"}));
    Frame();
    DialogItem* alias = Part({"ChangeAlias"});
    alias->FindChild("EditText")->AsTextField()->SetText("%s%n");
    Click(alias->FindChild("Ok"));
    ASSERT_TRUE(server.WaitForCount(ChatRequest::kId, 2));
    EXPECT_EQ(ChatSent(2), (std::vector<std::string>{"/chname Bob", "/chalias %s%n"}));
}

} // namespace game::testing
