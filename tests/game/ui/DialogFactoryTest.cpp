/*
 * Tests how DialogManager builds dialogs from XML and manages their items over their life:
 * numbering, expiry, worker lookup, opening and closing, purging, dynamic menus, draw order and
 * report climbing. Dialogs are declared as XML on a UiFixture and opened by name. Most checks read
 * the draw order, find items by id, or compare the records that the Recorder worker and
 * selfClosingWorker add to the shared Received list. Queued commands are read back through
 * TakeCommandText, and warnings through LogCapture.
 */
#include "game/base/StringHash.h"
#include "game/ui/CommandBuffer.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <limits>

using game::testing::Received;
using game::testing::UiFixture;

namespace {

// Collects the item ids in the manager's draw order, for comparing whole sequences.
std::vector<int32_t> ids(const DialogManager& manager)
{
    std::vector<int32_t> result;
    for (const DialogItem* item : manager.GetDrawOrder())
        result.push_back(item->id);
    return result;
}

// Destroys its own dialog when its button goes down.
int32_t selfClosingWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Reacts to a left press reported up from a child, and p holds the reporting item's id.
    if (event == kEventReport && a == kEventLeftDown) {
        item->manager->CloseDialog("Box");
        // The items stay readable until the purge.
        Received().push_back(item->name + " closed " + std::to_string(item->manager->FindItem(p) == nullptr));
        // Returns 1 rather than passing this report to the default worker.
        return 1;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

} // namespace

TEST(DialogFactory, ItemsWithoutIdAreNumberedDepthFirstAfterTheRoot)
{
    UiFixture ui;
    // Numbering trace: the unnumbered items take 1001, its nested child 1002, then 1003. Id="5"
    // becomes 1000 + 5. The Item under Data is never built. The two Id="Send" items draw 1004 and
    // 1005 from the running counter, and the second meets the 1005 already taken.
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item><Item/></Item><Item/><Item Id="5"/><Data><Item/></Data><Item Id="Send"/><Item Id="Send" Name="Ok"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Another element creates no item and nothing below it.
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1001, 1002, 1003, 1005, 1004}));
    EXPECT_EQ(ui.manager.GetDrawOrder()[5]->name, "Send");
    // Two items of one id would have been a loop: the second is left out.
    EXPECT_EQ(ui.manager.FindItem(1005)->name, "");

    UiFixture named;
    named.Declare("Box", 1000, R"(<Box Id="1000"><Item Id="Send"/><Item Id="Send" Name="Ok"/></Box>)");
    ASSERT_TRUE(named.Load());
    ASSERT_TRUE(named.manager.OpenDialog("Box"));
    // A non-numeric Id becomes the item's name when no Name is given, and numbering goes on as if
    // no Id were set.
    EXPECT_EQ(named.Item(1001)->name, "Send");
    EXPECT_EQ(named.Item(1002)->name, "Ok");
    std::string tag;
    named.Item(1002)->GetXmlTag(tag);
    named.Item(1000)->GetXmlTag(tag);
    // GetXmlTag appends to the string. A child's id is written relative to its root (1002 as 2),
    // and the root's id in full.
    EXPECT_EQ(tag, "<Item Id=2 Name=Ok ><Item Id=1000 >");
}

TEST(DialogFactory, TimeToLiveCountsWholeTicks)
{
    const struct {
        const char* value;
        int32_t ticks;
    } cases[] = {{"39", 1}, {"40", 1}, {"120", 3}, {"0", -1}, {"79", 1}, {"x", -1}};
    for (const auto& c : cases) {
        UiFixture ui;
        ui.Declare("Box", 1000, std::string(R"(<Box Id="1000"><Item Name="T" TimeLife_ms=")") + c.value + R"("/></Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
        DialogItem* item = ui.Item(1001);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->timeToLive, c.ticks) << c.value;
        int ticks = 0;
        // Counts Updates until the item is gone, capped at 10 for items that do not expire.
        while (ui.Item(1001) && ticks < 10) {
            ui.manager.Update();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks < 0 ? 10 : c.ticks) << c.value;
    }
}

TEST(DialogFactory, ANamedWorkerTicksWithEventFourAndDrawsOnlyThroughWorkerShow)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Ticker"><Item Name="Plain"/><Item Name="Drawn" Worker="Ticker" WorkerShow="ButtonDefaultShow"/>
<Item Name="Loop" WorkerLoop="Nothing" Worker="Unknown"/><Item Name="Game" Worker="Ticker" WorkerShow="Menu_Game"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // A named Worker alone gives the root no show worker and no loop worker.
    EXPECT_EQ(ui.Item(1000)->showWorker, nullptr);
    EXPECT_EQ(ui.Item(1000)->loopWorker, nullptr);
    EXPECT_NE(ui.Item(1002)->showWorker, nullptr);
    // A kind-0 name is no show worker.
    EXPECT_EQ(ui.Item(1004)->showWorker, nullptr);
    // An unknown Worker keeps the default; an unknown WorkerLoop leaves none.
    EXPECT_EQ(ui.Item(1003)->worker, DialogItemDefaultWorker);
    EXPECT_EQ(ui.Item(1003)->loopWorker, nullptr);
    // Plain has no worker attributes, so it gets the default loop worker.
    EXPECT_EQ(ui.Item(1001)->loopWorker, DialogItemLoopWorker);

    ui.manager.Update();
    ui.manager.Update();
    // On each Update, only items whose Worker resolved to Ticker log a tick, in draw order: the
    // root, Drawn, then Game.
    EXPECT_EQ(Received(), (std::vector<std::string>{"1000 tick", "Drawn tick", "Game tick", "1000 tick", "Drawn tick",
                                                    "Game tick"}));
}

TEST(DialogFactory, ChildrenOpenBeforeTheRootWhichTakesTheFocus)
{
    UiFixture ui;
    ui.Declare("First", 1000, R"(<First Id="1000" Worker="Recorder"/>)");
    ui.Declare("Box", 2000, R"(<Box Id="2000" Worker="Recorder" Command="create_menu First"><Item Name="A" Worker="Recorder" Param1="7" Param2="8"><Item Name="B" Worker="Recorder"/></Item></Box>)");
    ASSERT_TRUE(ui.Load());
    TakeCommandText();
    ASSERT_TRUE(ui.manager.OpenDialog("First"));
    Received().clear();
    ASSERT_TRUE(ui.manager.OpenDialog("Box", 42));
    // Children hear event 1 before their parents: B, then A with Param1 7, then the root with 42
    // from OpenDialog. After that, the new root and the focused First each log an entry naming
    // 1000, and the root's Command is queued.
    EXPECT_EQ(Received(), (std::vector<std::string>{"B 1 0", "A 1 7", "2000 1 42", "2000 38 1000", "1000 39 1000"}));
    EXPECT_EQ(ui.manager.focusedId, 2000);
    EXPECT_EQ(TakeCommandText(), "create_menu First\n");
}

TEST(DialogFactory, ReopeningClosesTheOldItemsAndFreesThemAtThePurge)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Recorder"><Item Name="A" Worker="Recorder"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    DialogItem* oldChild = ui.Item(1001);
    Received().clear();
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // Reopening first sends code 3 to the old child and then the old root, with a report to the
    // root in between, before the new items open. The old items stay in the draw order, 4 entries,
    // until Update purges them down to 2.
    EXPECT_EQ(Received(), (std::vector<std::string>{"A 3 0", "1000 22 3", "1000 3 0", "A 1 0", "1000 1 0", "1000 38 0"}));
    EXPECT_EQ(ui.manager.GetDrawOrder().size(), 4u);
    EXPECT_FALSE(oldChild->IsLive());
    EXPECT_NE(ui.Item(1001), oldChild);
    ui.manager.Update();
    EXPECT_EQ(ui.manager.GetDrawOrder().size(), 2u);
    EXPECT_TRUE(ui.manager.IsOpen("Box"));
    // CloseDialog returns false when the dialog is not open.
    EXPECT_TRUE(ui.manager.CloseDialog("Box"));
    EXPECT_FALSE(ui.manager.CloseDialog("Box"));
    EXPECT_FALSE(ui.manager.IsOpen("Box"));
}

TEST(DialogFactory, AWorkerMayDestroyItsOwnDialogDuringAnEvent)
{
    UiFixture ui;
    ui.manager.GetWorkers().Add("SelfClosing", selfClosingWorker);
    ui.Declare("Box", 1000, R"(<Box Id="1000" Name="Root" Worker="SelfClosing" Rect="All"><Item Name="Pad" Rect="All"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    ui.manager.OnMouseMove(400, 300);
    ui.manager.OnMouseButton(0, true);
    // The press on Pad climbs to the root's worker, which closes the dialog mid-event. IsOpen sees
    // the close at once.
    EXPECT_EQ(Received(), (std::vector<std::string>{"Root closed 1"}));
    EXPECT_FALSE(ui.manager.IsOpen("Box"));
    ui.manager.OnMouseButton(0, false);
    // Update purges the closed items, after which the same dialog opens again.
    ui.manager.Update();
    EXPECT_TRUE(ui.manager.GetDrawOrder().empty());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
}

TEST(DialogFactory, FindChildSkipsDeletedChildrenAndHideShowGivesFlagsBack)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="A" ENB="0"/><Item Name="A"/><Item Name="B" X="10" Y="10"><Item Name="C" X="5" Y="5" W="5" H="5"/></Item></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    DialogItem* root = ui.Item(1000);
    // FindChild returns the first live child with that name, even a disabled one.
    EXPECT_EQ(root->FindChild("A"), ui.Item(1001));
    ui.manager.DestroyItem(ui.Item(1001));
    EXPECT_EQ(root->FindChild("A"), ui.Item(1002));
    EXPECT_EQ(root->FindChild(""), nullptr);
    // HasChild looks only at direct children, and C sits under B.
    EXPECT_FALSE(root->HasChild("C"));

    // The deleted one is no child any more; hide and show the others.
    root->Hide();
    EXPECT_FALSE(ui.Item(1002)->IsVisible());
    // After the root's Hide, 1004 carries kFlagHidden. Showing and hiding it by itself still
    // leaves it restored by the root's Show, ending with only Enabled and Visible.
    EXPECT_TRUE((ui.Item(1004)->flags & DialogItem::kFlagHidden) != 0);
    ui.Item(1004)->Show();
    EXPECT_TRUE(ui.Item(1004)->IsVisible());
    ui.Item(1004)->Hide();
    root->Show();
    EXPECT_TRUE(ui.Item(1002)->IsEnabled() && ui.Item(1002)->IsVisible());
    EXPECT_EQ(ui.Item(1004)->flags, DialogItem::kFlagEnabled | DialogItem::kFlagVisible);

    UiFixture again;
    again.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="A" ENB="0"/></Box>)");
    ASSERT_TRUE(again.Load());
    ASSERT_TRUE(again.manager.OpenDialog("Box"));
    again.Item(1000)->Hide();
    again.Item(1000)->Show();
    // Show makes the item visible again but does not enable an item loaded with ENB="0".
    EXPECT_FALSE(again.Item(1001)->IsEnabled());
    EXPECT_TRUE(again.Item(1001)->IsVisible());

    // An item without a size moves its children only.
    ui.Item(1003)->MoveBy(3, 4, true);
    // B has no W or H, so MoveBy(3, 4) leaves B at x 10 and moves C from 5, 5 to 8, 9.
    EXPECT_EQ(ui.Item(1003)->x, 10);
    EXPECT_EQ(ui.Item(1004)->x, 8);
    EXPECT_EQ(ui.Item(1004)->y, 9);
}

TEST(DialogFactory, FreeIdsComeFromTheBottomOfTheRange)
{
    UiFixture ui;
    ASSERT_TRUE(ui.Load());
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    // With an empty map, the search starts at the lowest int32_t value and returns the first id
    // not yet taken.
    EXPECT_EQ(ui.manager.FindFreeId(), kLowest);
    DialogItem first(ui.manager);
    ui.manager.GetItemMap().Insert(kLowest, &first);
    EXPECT_EQ(ui.manager.FindFreeId(), kLowest + 1);
    // The stack item is taken out of the map before it goes out of scope.
    ui.manager.GetItemMap().Erase(kLowest, &first);
}

TEST(DialogFactory, ADynamicMenuReplacesTheFormerAndQueuesItsCommand)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Id="7" Name="Asker" Worker="Recorder"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    TakeCommandText();
    // Id 7 under root 1000 gives 1007.
    DialogItem* asker = ui.Item(1007);
    const std::string menu = R"(<Item Name="DynamicMenu" Worker="Recorder" Command="cd_menu Box"><Item Worker="Recorder"/></Item><Localization><Text Key="menu_key" Value="Menu"/></Localization>)";
    Received().clear();
    ASSERT_TRUE(ui.manager.BuildDynamicMenu(asker, menu));
    // Numbered after the root's children; the menu hears event 1 twice.
    EXPECT_EQ(Received(), (std::vector<std::string>{"1009 1 0", "DynamicMenu 1 0", "DynamicMenu 1 0"}));
    EXPECT_EQ(ui.Item(1008)->name, "DynamicMenu");
    EXPECT_EQ(ui.manager.GetLocalization().Get("menu_key"), "Menu");
    EXPECT_EQ(TakeCommandText(), "cd_menu Box\n");

    Received().clear();
    ASSERT_TRUE(ui.manager.BuildDynamicMenu(asker, menu));
    // Building again first sends code 3 to the old menu's child. The new menu takes the same id
    // 1008 under the asker's root 1000.
    EXPECT_EQ(Received().front(), "1009 3 0");
    EXPECT_EQ(ui.Item(1008)->name, "DynamicMenu");
    EXPECT_EQ(ui.Item(1008)->parentId, 1000);
    TakeCommandText();

    // Asked for by an item destroyed earlier in the tick: nothing is built,
    // the command still goes.
    ui.manager.DestroyItem(asker);
    const size_t before = ui.manager.GetDrawOrder().size();
    // Fails and adds no items.
    EXPECT_FALSE(ui.manager.BuildDynamicMenu(asker, menu));
    EXPECT_EQ(ui.manager.GetDrawOrder().size(), before);
    EXPECT_EQ(TakeCommandText(), "cd_menu Box\n");
    // Text with no Item root, or text that does not parse, builds nothing and queues no command.
    EXPECT_FALSE(ui.manager.BuildDynamicMenu(ui.Item(1000), "<NoItem/>"));
    EXPECT_FALSE(ui.manager.BuildDynamicMenu(ui.Item(1000), "<Item"));
    EXPECT_EQ(TakeCommandText(), "");
}

TEST(DialogFactory, AFetchedMenuKeepsOnlyTheMenuCommands)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"/>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    TakeCommandText();
    const struct {
        const char* command;
        const char* kept;
    } cases[] = {
        {"chat_cmd hi; create_menu Main", "create_menu Main\n"},
        {"quit", ""},
        {"open_url https://example.org/a?b=1", "open_url https://example.org/a?b=1\n"},
        {"open_url file:///etc/passwd;delete_menu Box", "delete_menu Box\n"},
        {"open_url http://a b", ""},
        {"\"create_menu\" Help;destroy_game", "\"create_menu\" Help\n"},
        {"cd_menu \"A;chat_cmd x\"", "cd_menu \"A;chat_cmd x\"\n"},
    };
    engine::testing::LogCapture log;
    // Each case is set on an Item and on its child Button, then printed to XML and built as a
    // fetched menu. The Button's commands are not queued by building, so each case yields at most
    // one line.
    for (const auto& c : cases) {
        tinyxml2::XMLDocument text;
        tinyxml2::XMLElement* item = text.NewElement("Item");
        item->SetAttribute("Command", c.command);
        tinyxml2::XMLElement* button = text.NewElement("Button");
        button->SetAttribute("Command", c.command);
        button->SetAttribute("CommandUnPress", c.command);
        item->InsertEndChild(button);
        text.InsertEndChild(item);
        tinyxml2::XMLPrinter printer;
        text.Print(&printer);
        ui.manager.BuildDynamicMenu(ui.Item(1000), printer.CStr(), DialogManager::MenuSource::Fetched);
        // Each semicolon-separated command is judged on its own. Menu commands pass, while
        // chat_cmd, quit and destroy_game are dropped. open_url passes with the https address and
        // is dropped for a file: address or one with a blank. A quoted first word or quoted
        // semicolon is split as the console text rules do.
        EXPECT_EQ(TakeCommandText(), c.kept) << c.command;
    }
    // The dropped commands were logged.
    EXPECT_FALSE(log.lines().empty());
    // The program's own menus are taken as they are.
    ui.manager.BuildDynamicMenu(ui.Item(1000), R"(<Item Command="chat_cmd hi"/>)");
    EXPECT_EQ(TakeCommandText(), "chat_cmd hi\n");
}

TEST(DialogFactory, DrawOrderMovesKeepSubtreesAndIgnoreDeadIds)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="A"><Item Name="A1"/></Item><Item Name="B"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1001, 1002, 1003}));
    // BringToFront moves 1001 together with its child 1002 to the end of the order.
    ui.manager.BringToFront(1001);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1003, 1001, 1002}));
    // 1002 has no children, so PlaceBefore moves it alone, ahead of 1003.
    ui.manager.PlaceBefore(1002, 1003);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1002, 1003, 1001}));
    // An unknown target id changes nothing.
    ui.manager.PlaceBefore(1002, 4242);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1002, 1003, 1001}));
    // Forward: the item lands just before the other one.
    ui.manager.PlaceBefore(1000, 1001);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1002, 1003, 1000, 1001}));
    ui.manager.PlaceBefore(1000, 1002);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1002, 1003, 1001}));
    // Placing an item before itself changes nothing.
    ui.manager.PlaceBefore(1003, 1003);
    EXPECT_EQ(ids(ui.manager), (std::vector<int32_t>{1000, 1002, 1003, 1001}));
    // Deactivating 1001 disables it and hides its child 1002.
    ui.manager.DeactivateItem(1001, true);
    EXPECT_FALSE(ui.Item(1002)->IsVisible());
    EXPECT_FALSE(ui.Item(1001)->IsEnabled());
    EXPECT_EQ(ui.manager.GetRootId(1002), 1000);
    // GetRootId gives 0 for an unknown id, and CallItem gives -1.
    EXPECT_EQ(ui.manager.GetRootId(4242), 0);
    std::vector<int32_t> children;
    // GetChildIds counts direct children only: 1001 and 1003, not 1002.
    EXPECT_EQ(ui.manager.GetChildIds(1000, children), 2u);
    EXPECT_EQ(ui.manager.CallItem(4242, kEventRefresh), -1);

    ui.manager.DestroyAll();
    EXPECT_TRUE(ui.manager.GetDrawOrder().empty());
    EXPECT_FALSE(ui.manager.IsOpen("Box"));
}

TEST(DialogFactory, ReportsClimbToTheRoot)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000" Worker="Recorder"><Item Name="A"><Item Name="B" Key="f1"/></Item></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    Received().clear();
    // B's three events each climb through A to the root's Recorder, which logs one entry per
    // event. The wheel call itself still returns -1.
    EXPECT_EQ(ui.manager.CallItem(1002, kEventWheelForward, 1), -1);
    ui.manager.CallItem(1002, kEventPointerEntered);
    ui.manager.CallItem(1002, kEventScreenQuery, 9, 10);
    EXPECT_EQ(Received(), (std::vector<std::string>{"1000 15 1", "1000 22 16", "1000 34 9"}));
    EXPECT_EQ(ui.Item(1002)->key, 47);
}

// Every root names 0 as its parent, so an item of id 0 would send the
// reports up the tree round and round: a root without an id numbers its
// first child 0, and a root may say 0 itself.
TEST(DialogFactory, NoItemTakesTheIdThatRootsNameAsTheirParent)
{
    UiFixture ui;
    ui.Declare("Unnumbered", 1000, R"(<Unnumbered><Item Name="A"/><Item Name="B"/></Unnumbered>)");
    ui.Declare("Zero", 2000, R"(<Zero Id="0"><Item Name="C"/></Zero>)");
    ui.Declare("Explicit", 3000, R"(<Explicit Id="3000"><Item Id="-3000" Name="D"/><Item Name="E"/></Explicit>)");
    ASSERT_TRUE(ui.Load());
    engine::testing::LogCapture log;

    ASSERT_TRUE(ui.manager.OpenDialog("Unnumbered"));
    // Unnumbered, the count starts at 0, so A is left out and B takes 1. A call to B then returns
    // -1.
    EXPECT_EQ(ui.manager.FindItem(0), nullptr);
    ASSERT_NE(ui.manager.FindItem(1), nullptr);
    EXPECT_EQ(ui.manager.FindItem(1)->name, "B");
    EXPECT_EQ(ui.manager.CallItem(1, kEventPointerEntered), -1);

    // A root of id 0 is refused outright.
    EXPECT_FALSE(ui.manager.OpenDialog("Zero"));
    EXPECT_FALSE(ui.manager.IsOpen("Zero"));

    ASSERT_TRUE(ui.manager.OpenDialog("Explicit"));
    // Id="-3000" added to root 3000 gives 0, so D is left out, while E still takes 3001.
    EXPECT_EQ(ui.manager.FindItem(0), nullptr);
    EXPECT_EQ(ui.manager.FindItem(3001)->name, "E");
    ui.manager.CallItem(3001, kEventFocusGained);
    const auto logged = [&log](const std::string& text) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // A and D were the two items left out, and Zero the one dialog refused.
    EXPECT_EQ(logged("Dialog item 0 would be its own ancestor; it is left out"), 2);
    EXPECT_EQ(logged("Dialog Zero has a root of id 0 and is not opened"), 1);
}

namespace {

std::vector<intptr_t> s_hookCalls;

void recordFactoryHook(DialogItem*, intptr_t argument)
{
    s_hookCalls.push_back(argument);
}

} // namespace

TEST(DialogFactory, HooksViewportsAndSavedAttributes)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Item Name="Hooked" UseHooks="1" X="10" Y="10" W="10" H="10"/><Item Name="Plain" RadioGroup="1" Info="tip"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    DialogItem* hooked = ui.Item(1001);
    DialogItem* plain = ui.Item(1002);
    // SetHook returns the hook set before. Plain lacks UseHooks, and its MoveBy below calls no
    // hook.
    EXPECT_EQ(plain->SetHook(DialogItem::kHookMoved, recordFactoryHook), nullptr);
    EXPECT_EQ(hooked->SetHook(DialogItem::kHookMoved, recordFactoryHook), nullptr);
    EXPECT_EQ(hooked->SetHook(DialogItem::kHookMoved, recordFactoryHook), recordFactoryHook);
    s_hookCalls.clear();
    hooked->MoveBy(1, 1, false);
    plain->MoveBy(1, 1, false);
    // Only Hooked's move calls the hook, with argument 0.
    EXPECT_EQ(s_hookCalls, (std::vector<intptr_t>{0}));

    hooked->SetViewport(DialogRect{10, 10, 20, 20});
    // A rectangle counts only if it lies wholly within 10 to 30. (9, 10) starts left of it, and 25
    // + 6 = 31 passes the right edge.
    EXPECT_TRUE(hooked->IsInViewport(10, 10, 20, 20));
    EXPECT_FALSE(hooked->IsInViewport(9, 10, 5, 5));
    EXPECT_FALSE(hooked->IsInViewport(25, 25, 6, 5));
    // A rectangle of near-zero values removes the viewport.
    hooked->SetViewport(DialogRect{1e-8f, 0, 0, 0});
    EXPECT_EQ(hooked->viewport, nullptr);
    // Without a viewport, any rectangle counts as inside.
    EXPECT_TRUE(plain->IsInViewport(-5, -5, 1000, 1000));

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("Item");
    element->SetAttribute("Rect", "All");
    element->SetAttribute("UseHooks", 7);
    // Save removes attributes on the element that the item lacks, here Rect, UseHooks and X, and
    // writes the ones it has.
    plain->Save(element);
    EXPECT_EQ(element->Attribute("X"), nullptr);
    EXPECT_EQ(element->Attribute("Rect"), nullptr);
    EXPECT_EQ(element->Attribute("UseHooks"), nullptr);
    EXPECT_STREQ(element->Attribute("VIS"), "1");
    EXPECT_STREQ(element->Attribute("RadioGroup"), "1");
    EXPECT_STREQ(element->Attribute("Info"), "tip");
    EXPECT_STREQ(element->Attribute("Name"), "Plain");
    hooked->Save(element);
    // X is the loaded 10 plus the move of 1, and Hooked's save removes the RadioGroup left by
    // Plain.
    EXPECT_STREQ(element->Attribute("X"), "11");
    EXPECT_EQ(element->Attribute("RadioGroup"), nullptr);

    // Item variables by name.
    plain->SetVariable(StringHash("dialog_item_param_chat_channel"), 5);
    EXPECT_EQ(plain->FindVariable("dialog_item_param_chat_channel"), 5);
    plain->SetVariable(StringHash("dialog_item_param_chat_channel"), 0);
    // Setting a variable to 0 removes it, leaving the table empty.
    EXPECT_TRUE(plain->variables.empty());
}
