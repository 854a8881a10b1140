/*
 * Checks how BuildOptionMenu turns a list of commands into a pop-up menu. The fixture opens a
 * dialog holding a hidden 100 by 30 prototype button and points the option-menu items at it. Each
 * build then copies that prototype once per command the predicate accepts, under a "DynamicMenu"
 * item placed from the pointer. Buttons stack at a 32 pitch, 30 high and 2 apart, so n buttons
 * make a menu 32n-2 high. Placement, filtering, escaping and each button's command are checked
 * against those numbers.
 */
#include "game/screens/OptionMenus.h"

#include "game/client/CommandGame.h"
#include "game/screens/OptionMenuItems.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A command with a title of the test's own that applies or not.
class TitledCommand : public CommandGame {
public:
    TitledCommand(std::string name, std::string title, bool applies = true)
        : CommandGame(kTypeChatLine, std::move(name))
        , title(std::move(title))
        , applies(applies)
    {
    }
    void Execute() override {}
    std::string GetTitle() const override { return title; }

    std::string title;
    // Read by the fixture's predicate: false keeps the command out of the menu.
    bool applies;
};

// A pop-up "Pop" on the whole 800 by 600 window with its "Prototype" 100 by
// 30, the pointer where the test puts it.
class OptionMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rect All makes the pop-up cover the whole window, which gives the 800 by 600 area that
        // the edge cases clamp to.
        ui.Declare("Pop", 5000,
                   R"(<Pop Id="5000" Rect="All"><Button Name="Prototype" X="0" Y="0" W="100" H="30" FlagVisible="OFF"/></Pop>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Pop"));
        // The builder takes its root, search root and prototype from here, so these must be set
        // before any BuildWith.
        items.manager = &ui.manager;
        items.root = ui.manager.GetDialogInfo("Pop")->openRoot;
        items.searchRoot = items.root;
        items.prototype = items.root->FindChild("Prototype");
        ASSERT_NE(items.prototype, nullptr);
    }

    // Builds a menu of that many applying commands with the pointer at
    // (x, y); the menu item.
    DialogItem* Build(int count, float x, float y)
    {
        // Clearing first makes each Build replace the previous commands instead of adding to them.
        commands.clear();
        for (int i = 0; i < count; ++i)
            commands.push_back(std::make_unique<TitledCommand>("c" + std::to_string(i), "Title " + std::to_string(i)));
        return BuildWith(x, y);
    }
    DialogItem* BuildWith(float x, float y)
    {
        ui.manager.pointerUiPosition = engine::Vec2(x, y);
        std::vector<CommandGame*> list;
        for (const auto& command : commands)
            list.push_back(command.get());
        // The predicate's static_cast holds because every command here is a TitledCommand. The
        // returned button count lands in built, which stays -1 until a build runs.
        built = BuildOptionMenu(
            items, list, [](CommandGame& command) { return static_cast<TitledCommand&>(command).applies; }, look);
        return items.root->FindChild("DynamicMenu");
    }
    std::vector<DialogItem*> Buttons(DialogItem* menu)
    {
        std::vector<DialogItem*> children;
        ui.manager.GetChildren(menu->id, children);
        return children;
    }

    game::testing::UiFixture ui;
    DlgWrk::OptionMenuItems items;
    const OptionMenuLook look{"Pop", "chat_unit", "command_chat"};
    std::vector<std::unique_ptr<TitledCommand>> commands;
    int32_t built = -1;
};

} // namespace

TEST_F(OptionMenus, AnEvenMenuLiesCentredAndHigherSoThatAButtonIsUnderThePointer)
{
    DialogItem* menu = Build(2, 400.0f, 300.0f);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(menu->w, 100);
    EXPECT_EQ(menu->h, 62);
    EXPECT_EQ(menu->x, 350);
    // Two buttons are 2*30+2 = 62 high. Centring gives 300-31 = 269, and 20 higher gives 249, so
    // the second button spans 281 to 311, under the pointer at 300.
    EXPECT_EQ(menu->y, 300 - 31 - 20);
    const std::vector<DialogItem*> buttons = Buttons(menu);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->y, menu->y);
    EXPECT_EQ(buttons[1]->y, menu->y + 32);
    EXPECT_EQ(buttons[1]->x, 350);
    EXPECT_EQ(buttons[1]->h, 30);
    // The look's dialog name and command word frame the command's name.
    EXPECT_EQ(buttons[1]->AsButton()->command, "delete_menu Pop; command_chat c1;");

    menu = Build(3, 400.0f, 300.0f);
    ASSERT_NE(menu, nullptr);
    // Three buttons are 3*30+2*2 = 94 high. An odd count is only centred, at 300-47 = 253, and the
    // middle button spans 285 to 315.
    EXPECT_EQ(menu->h, 94);
    EXPECT_EQ(menu->x, 350);
    EXPECT_EQ(menu->y, 300 - 47);
    // The second build replaced the first.
    EXPECT_EQ(Buttons(menu).size(), 3u);
}

TEST_F(OptionMenus, TheMenuStaysFiveInsideEveryEdge)
{
    struct Case {
        float x, y;
        int32_t left, top;
    };
    // From x 790 the centred menu would run from 740 to 840, past 795, so it is pulled back to
    // 695. From 750 it ends exactly at 800, which still counts as outside. At the bottom, 598-47 =
    // 551 would end at 645, so the top becomes 600-5-94 = 501.
    const Case cases[] = {
        {790.0f, 300.0f, 800 - 5 - 100, 253},   // right: ends 5 inside
        {750.0f, 300.0f, 800 - 5 - 100, 253},   // right edge exactly at the area's: moved too
        {10.0f, 5.0f, 5, 5},                    // left and top
        {400.0f, 598.0f, 350, 600 - 5 - 94},    // bottom
        {400.0f, 300.0f, 350, 253},             // inside: only centred
    };
    for (const Case& c : cases) {
        DialogItem* menu = Build(3, c.x, c.y);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->x, c.left) << c.x << "," << c.y;
        EXPECT_EQ(menu->y, c.top) << c.x << "," << c.y;
        EXPECT_EQ(Buttons(menu).front()->x, c.left);
    }
}

TEST_F(OptionMenus, OnlyApplyingCommandsBecomeButtonsAndQuotedTitlesStillBuild)
{
    commands.push_back(std::make_unique<TitledCommand>("say", R"(Say "hi" & 'bye' <now>)"));
    // The applies flag filters "Skipped" out, so three commands give two buttons and a 62-high
    // menu.
    commands.push_back(std::make_unique<TitledCommand>("skip", "Skipped", false));
    commands.push_back(std::make_unique<TitledCommand>("it's", "Name's quote"));
    DialogItem* menu = BuildWith(400.0f, 300.0f);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(built, 2);
    const std::vector<DialogItem*> buttons = Buttons(menu);
    ASSERT_EQ(buttons.size(), 2u);
    // The title's quotes, ampersand and angle brackets come back unchanged as the button's text.
    EXPECT_EQ(buttons[0]->AsButton()->GetSourceText(), R"(Say "hi" & 'bye' <now>)");
    EXPECT_EQ(buttons[1]->AsButton()->command, "delete_menu Pop; command_chat it's;");
    EXPECT_EQ(menu->h, 62);

    // None applies: an empty menu, nothing to show.
    commands.clear();
    menu = BuildWith(400.0f, 300.0f);
    // Even with nothing to show, the DynamicMenu item is still made, just without children.
    EXPECT_EQ(built, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Buttons(menu).empty());
}

TEST(OptionMenuText, AttributeValuesAreEscaped)
{
    // All five XML special characters are replaced, while plain text and the empty string come
    // back unchanged.
    EXPECT_EQ(EscapeXmlAttribute(R"(a"b'c&d<e>f)"), "a&quot;b&apos;c&amp;d&lt;e&gt;f");
    EXPECT_EQ(EscapeXmlAttribute("plain"), "plain");
    EXPECT_EQ(EscapeXmlAttribute(""), "");
}
