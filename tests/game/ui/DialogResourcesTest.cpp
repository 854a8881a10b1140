/*
 * Loads the dialog resources through DialogManager and checks what the index, group, rectangle,
 * font and localization files become. Most tests write a throwaway directory with UiFixture, set
 * only the parts they change and call Load. The tests on the shipped sample set point FileUtils'
 * search paths at the resource directory and set them back to empty at the end. glCallsSoFar sums
 * the GL call counters, so a load run on a worker thread can be shown to make no GL calls.
 */
#include "game/client/CommandGameRegistry.h"
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/GLCall.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

using game::testing::UiFixture;

namespace {

uint64_t glCallsSoFar()
{
    // Sums every per-function counter into a 64-bit total. The counters are reset just before the
    // load they measure.
    return std::accumulate(std::begin(engine::glcall::g_callCounts), std::end(engine::glcall::g_callCounts),
                           uint64_t{0});
}

} // namespace

TEST(DialogResources, TheSampleSetLoadsOnAWorkerWithoutGlAndOpensTheStartMenu)
{
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    DialogManager manager;
    engine::glcall::resetCallCounts();
    bool loaded = false;
    // Init and LoadUi run on a separate thread, so any GL use during loading would show up in the
    // counters. Joining the thread makes `loaded` safe to read afterwards.
    std::thread loader([&] {
        manager.Init();
        loaded = manager.LoadUi();
    });
    loader.join();
    EXPECT_EQ(glCallsSoFar(), 0u);
    ASSERT_TRUE(loaded);

    EXPECT_GE(manager.GetShaders().Size(), 150);
    EXPECT_STREQ(manager.GetShaders().GetName(2), "ui/cursor");
    EXPECT_STREQ(manager.GetShaders().GetName(150), "ui/cursor_attack");
    EXPECT_STREQ(manager.GetSounds().GetName(1), "click");
    EXPECT_STREQ(manager.GetSounds().GetName(5), "menu_music");
    EXPECT_GE(manager.GetFonts().size(), 5u);
    // Declared AutoLoad: the layout is there before the first opening.
    ASSERT_NE(manager.GetDialogInfo("StartMenu"), nullptr);
    EXPECT_NE(manager.GetDialogInfo("StartMenu")->rootElement, nullptr);

    ASSERT_TRUE(manager.OpenDialog("StartMenu"));
    EXPECT_TRUE(manager.IsOpen("StartMenu"));
    // Item 1000 is taken as the root of the opened StartMenu.
    DialogItem* root = manager.FindItem(1000);
    ASSERT_NE(root, nullptr);
    for (const char* child : {"Version", "Info", "OpenUrl", "NeedUpdate"})
        EXPECT_TRUE(root->HasChild(child)) << child;
    engine::FileUtils::getInstance()->setSearchPaths({});
}

TEST(DialogResources, AMissingIndexPartFailsTheLoad)
{
    struct Case {
        const char* what;
        std::string index;
        bool writeRects;
    };
    const std::string groups = R"(<GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs>)";
    const Case cases[] = {
        {"no rectangle file", "<Dialogs RootDir=\"ui/d/\">" + groups + "</Dialogs><RectangleFiles><Resource Name=\"rects.xml\"/></RectangleFiles>", false},
        {"no Dialogs", "<RectangleFiles><Resource Name=\"rects.xml\"/></RectangleFiles>", true},
        {"empty RootDir", "<Dialogs RootDir=\"\">" + groups + "</Dialogs>", true},
        {"no RootDir", "<Dialogs>" + groups + "</Dialogs>", true},
        {"not XML", "<Dialogs RootDir=\"ui/d/\">", true},
    };
    for (const Case& c : cases) {
        UiFixture ui;
        ui.index = c.index;
        if (!c.writeRects)
            ui.rects.clear();
        // The files are written directly instead of through Load, so that the index is exactly the
        // case's text and the rectangle file can be left out.
        ui.dir.write("ui/ui.xml", ui.index);
        ui.dir.write("ui/d/group.xml", "<DialogsInfo/>");
        if (c.writeRects)
            ui.dir.write("ui/d/rects.xml", ui.rects);
        ui.manager.Init();
        EXPECT_FALSE(ui.manager.LoadUi()) << c.what;
    }
    // A rectangle file without Rectangles fails as well; an empty list does not.
    UiFixture noRectangles;
    noRectangles.rects = "<Rects/>";
    EXPECT_FALSE(noRectangles.Load());
    UiFixture emptyList;
    emptyList.rects = "<Rectangles/>";
    EXPECT_TRUE(emptyList.Load());
}

TEST(DialogResources, TheLanguageFallsBackToRussianAndAMissingKeyShowsItself)
{
    UiFixture ui;
    // English is requested, but only ru.xml exists, so the Russian table is used.
    ui.host.language = "en";
    ui.dir.write("ui/localization/ru.xml",
                 R"(<Localization><Text Key="version" Value="Версия"/><Text Key="no_value"/></Localization>)");
    ASSERT_TRUE(ui.Load());
    const LocalizationTable& texts = ui.manager.GetLocalization();
    EXPECT_EQ(texts.Get("version"), "Версия");
    // A key with no entry, or an entry with no Value, reads back as the key itself.
    EXPECT_EQ(texts.Get("login_auth_no_connect"), "login_auth_no_connect");
    EXPECT_EQ(texts.Get("no_value"), "no_value");

    UiFixture english;
    english.host.language = "en";
    english.dir.write("ui/localization/ru.xml", R"(<Localization><Text Key="version" Value="Версия"/></Localization>)");
    english.dir.write("ui/localization/en.xml", R"(<Localization><Text Key="version" Value="Version"/></Localization>)");
    ASSERT_TRUE(english.Load());
    // When both files exist, the requested language wins.
    EXPECT_EQ(english.manager.GetLocalization().Get("version"), "Version");

    // Neither file: no failure, every text is its key.
    UiFixture none;
    none.host.language = "de";
    ASSERT_TRUE(none.Load());
    EXPECT_EQ(none.manager.GetLocalization().Size(), 0u);
}

TEST(DialogResources, ALayoutsLocalizationReplacesAKeyWhenItOpens)
{
    UiFixture ui;
    ui.dir.write("ui/localization/ru.xml", R"(<Localization><Text Key="title" Value="Old"/></Localization>)");
    // The Box layout carries its own Localization block, which overrides the index-level table.
    ui.Declare("Box", 2000, R"(<Box Id="2000"/><Localization><Text Key="title" Value="New"/></Localization>)");
    ASSERT_TRUE(ui.Load());
    EXPECT_EQ(ui.manager.GetLocalization().Get("title"), "Old");
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    ui.manager.CloseDialog("Box");
    // The replacement is made on opening and is still in place after the dialog closes.
    EXPECT_EQ(ui.manager.GetLocalization().Get("title"), "New");
}

TEST(DialogResources, NestedGroupsDeclareFirstAndASelfIncludedGroupIsReadOnce)
{
    UiFixture ui;
    // NoFile has no NameFileInfo and is not listed among the groups.
    ui.index = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Outer"><NameFileInfo Value="outer.xml"/></GroupDialogs>
<GroupDialogs Name="NoFile"/></Dialogs><RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>)";
    // The outer group declares Shared after its nested groups: its own record wins.
    ui.dir.write("ui/d/outer.xml", R"(<Dialogs><GroupDialogs Name="Inner"><NameFileInfo Value="inner.xml"/></GroupDialogs></Dialogs>
<DialogsInfo><Shared Id="1000"><NameFileDialog Value="outer_shared.xml"/></Shared><Outer Id="3000"/></DialogsInfo>)");
    // Inner pulls in outer.xml again and also itself. Both are refused and each is logged once,
    // which gives the count of 2 below.
    ui.dir.write("ui/d/inner.xml", R"(<Dialogs><GroupDialogs Name="Again"><NameFileInfo Value="outer.xml"/></GroupDialogs>
<GroupDialogs Name="Self"><NameFileInfo Value="inner.xml"/></GroupDialogs></Dialogs>
<DialogsInfo><Shared Id="2000"><NameFileDialog Value="inner_shared.xml"/><Info Value="inner"/></Shared><Inner Id="4000"/></DialogsInfo>)");
    engine::testing::LogCapture log;
    ASSERT_TRUE(ui.Load());

    const auto& groups = ui.manager.GetGroups();
    // Groups are listed in the order they are read, so Outer gets index 0 and Inner gets index 1.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].second, "Outer");
    EXPECT_EQ(groups[1].second, "Inner");
    const DialogInfo* shared = ui.manager.GetDialogInfo("Shared");
    ASSERT_NE(shared, nullptr);
    // Inner declared Shared first with id 2000. The outer record, read afterwards, sets the id to
    // 1000, the group to 0 and the layout file to outer_shared.xml.
    EXPECT_EQ(shared->id, 1000);
    EXPECT_EQ(shared->group, 0);
    EXPECT_EQ(shared->layoutFile, "outer_shared.xml");
    // Read again over the old values: the info the outer record lacks is empty.
    EXPECT_EQ(shared->info, "");
    ASSERT_NE(ui.manager.GetDialogInfo("Inner"), nullptr);
    EXPECT_EQ(ui.manager.GetDialogInfo("Inner")->group, 1);
    EXPECT_NE(ui.manager.GetDialogInfo("Outer"), nullptr);
    int cycles = 0;
    for (const std::string& line : log.lines())
        cycles += line.find("includes itself") != std::string::npos ? 1 : 0;
    EXPECT_EQ(cycles, 2);
}

TEST(DialogResources, RectanglesKeepTheFirstOfANameAndTheValuesBeforeThem)
{
    UiFixture ui;
    ui.index += R"(<RectangleFiles><Resource Name="more.xml"/></RectangleFiles>)";
    // The second A is ignored. B gives only Y, so it takes x 1, w 3 and h 4 from the rectangle
    // before it.
    ui.rects = R"(<Rectangles><Rect Name="A" X="1" Y="2" W="3" H="4"/><Rect Name="B" Y="20"/><Rect Name="A" X="9"/></Rectangles>)";
    ui.dir.write("ui/d/more.xml", R"(<Rectangles><Rect Name="C" H="40"/></Rectangles>)");
    ASSERT_TRUE(ui.Load());
    const RectPreset* a = ui.manager.FindRectPreset("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 1);
    const RectPreset* b = ui.manager.FindRectPreset("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((std::vector<int32_t>{b->x, b->y, b->w, b->h}), (std::vector<int32_t>{1, 20, 3, 4}));
    // Only the first RectangleFiles element is read.
    EXPECT_EQ(ui.manager.FindRectPreset("C"), nullptr);
    // Rectangle names are matched case-sensitively.
    EXPECT_EQ(ui.manager.FindRectPreset("a"), nullptr);
}

TEST(DialogResources, FontSetsFollowTheWindowsHeight)
{
    const struct {
        int32_t height;
        int32_t size;
    } cases[] = {{1080, 30}, {720, 20}, {1000, 30}, {600, 10}, {699, 10}, {700, 20}, {999, 20}};
    for (const auto& c : cases) {
        UiFixture ui;
        ui.host.height = c.height;
        ui.dir.write("ui/fonts.xml", R"(<Fonts><Font Name="fonts/a.ttf" Weight="700"/><Font Name="fonts/b.ttf" Italic="1"/></Fonts>
<FontSet><Set Name="Text"><sd Font="1" Size="10"/><hd Font="0" Size="20"/><fullhd Font="1" Size="30"/></Set></FontSet>)");
        ASSERT_TRUE(ui.Load());
        EXPECT_EQ(ui.manager.GetFontSet("Text").size, c.size) << c.height;
        // An unknown set returns a default FontChoice.
        EXPECT_EQ(ui.manager.GetFontSet("Unknown"), FontChoice{});
        ASSERT_EQ(ui.manager.GetFonts().size(), 2u);
        EXPECT_EQ(ui.manager.GetFonts()[0].weight, 700);
        // The second font gives no Weight yet reads back weight 1 alongside italic 1.
        EXPECT_EQ(ui.manager.GetFonts()[1].weight, 1);
        EXPECT_EQ(ui.manager.GetFonts()[1].italic, 1);
    }
}

// The chat pop-ups and the history viewer of the sample set: their items,
// the history's channel buttons numbered right after "FlagsChannel" (the
// viewer reads the channel from the id), and the chat input's worker.
TEST(DialogResources, TheChatLayoutsHoldWhatTheirWorkersFind)
{
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    DialogManager manager;
    manager.Init();
    ASSERT_TRUE(manager.LoadUi());

    for (const char* popUp : {"ChatOption", "EntityOption"}) {
        ASSERT_TRUE(manager.OpenDialog(popUp)) << popUp;
        DialogItem* root = manager.GetDialogInfo(popUp)->openRoot;
        // Each pop-up keeps a hidden Prototype item with a nonzero size.
        const DialogItem* prototype = root->FindChild("Prototype");
        ASSERT_NE(prototype, nullptr) << popUp;
        EXPECT_GT(prototype->w, 0) << popUp;
        EXPECT_GT(prototype->h, 0) << popUp;
        EXPECT_FALSE(prototype->IsVisible()) << popUp;
        EXPECT_NE(root->FindChild("Back"), nullptr) << popUp;
    }

    ASSERT_TRUE(manager.OpenDialog("HistoryChat"));
    DialogItem* history = manager.GetDialogInfo("HistoryChat")->openRoot;
    const DialogItem* flags = history->FindChild("FlagsChannel");
    ASSERT_NE(flags, nullptr);
    for (int channel = 0; channel < 12; ++channel) {
        const DialogItem* button = flags->FindChild("Ch" + std::to_string(channel));
        ASSERT_NE(button, nullptr) << channel;
        // Channel buttons follow FlagsChannel: Ch0 is its id plus 1 and Ch11 its id plus 12.
        EXPECT_EQ(button->id, flags->id + 1 + channel) << channel;
    }
    const DialogItem* list = history->FindChild("MessageList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetType(), DialogItem::kKindList);
    for (const char* name : {"Prototype", "Prototype_1", "Slider"})
        EXPECT_TRUE(list->HasChild(name)) << name;
    for (const char* name : {"Quote", "SelectedWorks", "Delete", "Clear"})
        EXPECT_TRUE(history->HasChild(name)) << name;
    // Every item of the viewer has an id of its own.
    std::set<int32_t> ids;
    size_t items = 0;
    for (const DialogItem* item : manager.GetDrawOrder()) {
        if (item->IsLive() && manager.GetRootId(item->id) == history->id) {
            ids.insert(item->id);
            ++items;
        }
    }
    // A duplicated id would collapse in the set and make it smaller than the item count.
    EXPECT_EQ(ids.size(), items);

    ASSERT_NE(manager.GetDialogInfo("Game"), nullptr);
    ASSERT_TRUE(manager.OpenDialog("Game"));
    DialogItem* chat = manager.GetDialogInfo("Game")->openRoot->FindChild("Chat");
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->FindChild("Message"), nullptr);
    EXPECT_EQ(chat->FindChild("Message")->workerName, "Edit_Chat");
    const DialogItem* select = chat->FindChild("SelectChannel");
    ASSERT_NE(select, nullptr);
    // The chat's channel selector lists channels 1 to 6 and 11.
    for (const char* choice : {"Ch1", "Ch2", "Ch3", "Ch4", "Ch5", "Ch6", "Ch11"})
        EXPECT_TRUE(select->HasChild(choice)) << choice;
    manager.DestroyAll();
    engine::FileUtils::getInstance()->setSearchPaths({});
}

// The option menus title every command by its "command_<name>" key.
TEST(DialogResources, EveryGameCommandHasATitleInBothLanguages)
{
    CommandGameRegistry registry;
    RegisterAllGameCommands(registry);
    std::vector<CommandGame*> commands;
    // Unit commands and chat-line commands are collected into one vector.
    registry.ListByType(CommandGame::kTypeUnit, commands);
    registry.ListByType(CommandGame::kTypeChatLine, commands);
    ASSERT_FALSE(commands.empty());
    for (const char* language : {"en", "ru"}) {
        tinyxml2::XMLDocument document;
        const std::string path = std::string(KORVANT_RESOURCES) + "ui/localization/" + language + ".xml";
        ASSERT_EQ(document.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
        std::set<std::string> keys;
        for (const tinyxml2::XMLElement* text = document.RootElement()->FirstChildElement("Text"); text;
             text = text->NextSiblingElement("Text")) {
            if (const char* key = text->Attribute("Key"))
                keys.insert(key);
        }
        for (const CommandGame* command : commands)
            EXPECT_TRUE(keys.count(command->GetKey())) << language << ": " << command->GetKey();
    }
}

// The shops and storehouses find their items by local id; every item has an
// id of its own, so none is left out as defined twice.
TEST(DialogResources, TheServiceLayoutsHoldTheItemsTheirWorkersFindById)
{
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    DialogManager manager;
    manager.Init();
    ASSERT_TRUE(manager.LoadUi());

    constexpr uint32_t kImage = DialogItem::kKindImage;
    constexpr uint32_t kText = DialogItem::kKindText;
    constexpr uint32_t kButton = DialogItem::kKindButton;
    // These local ids are shared by the two robot screens. Each id is added to the dialog root's
    // id to find the item.
    const std::vector<std::pair<int32_t, uint32_t>> robotScreen = {
        {8, kText},  {9, DialogItem::kKindModel}, {10, kButton}, {11, kButton}, {12, kButton}, {20, kText},
        {21, kText}, {23, kText}, {25, kText}, {27, kText}, {32, kText}, {34, kText}, {43, kText}, {45, kText},
        {47, kText}, {700, DialogItem::kKindToolTips}};
    struct Layout {
        const char* dialog;
        std::vector<std::pair<int32_t, uint32_t>> items;
        size_t slots;
    };
    std::vector<Layout> layouts = {
        {"LocShop", {{1, kImage}, {30, kButton}, {31, kButton}, {40, DialogItem::kKindList}, {100, DialogItem::kKindItem}, {700, DialogItem::kKindToolTips}}, 20},
        {"LocStoreHouse", {{1, kImage}, {5, kButton}, {6, kButton}, {100, DialogItem::kKindItem}, {700, DialogItem::kKindToolTips}}, 20},
        {"LocShopBody", robotScreen, 0},
        {"LocRobotStoreHouse", robotScreen, 0},
        {"RobotBuyConfirm", {{4, kButton}}, 0},
        {"RobotSellConfirm", {{4, kButton}}, 0},
    };
    // LocShopBody also has text 49, and LocRobotStoreHouse also has button 13.
    layouts[2].items.push_back({49, kText});
    layouts[3].items.push_back({13, kButton});
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.dialog);
        ASSERT_TRUE(manager.OpenDialog(layout.dialog));
        const DialogItem* root = manager.GetDialogInfo(layout.dialog)->openRoot;
        ASSERT_NE(root, nullptr);
        for (const auto& [local, kind] : layout.items) {
            const DialogItem* item = manager.FindItem(root->id + local);
            ASSERT_NE(item, nullptr) << local;
            EXPECT_EQ(item->GetType(), kind) << local;
        }
        if (layout.slots != 0) {
            std::vector<DialogItem*> slots;
            // Local item 100 is the slot container, and the shops expect 20 slots under it.
            manager.GetChildren(root->id + 100, slots);
            EXPECT_EQ(slots.size(), layout.slots);
        }
        size_t items = 0;
        for (const DialogItem* item : manager.GetDrawOrder())
            items += item->IsLive() && item->id > 0 && manager.GetRootId(item->id) == root->id ? 1 : 0;
        tinyxml2::XMLDocument file;
        ASSERT_EQ(file.LoadFile((std::string(KORVANT_RESOURCES) + "ui/dialogs/" + layout.dialog + ".xml").c_str()),
                  tinyxml2::XML_SUCCESS);
        size_t elements = 0;
        // Counts every element of the layout file, the root included. The lambda is passed itself
        // because a lambda cannot name itself to recurse.
        const auto count = [&elements](const tinyxml2::XMLElement* element, const auto& self) -> void {
            ++elements;
            for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
                self(child, self);
        };
        count(file.RootElement(), count);
        // Equal counts show that every element became an item with its own id, and none was
        // dropped as a duplicate.
        EXPECT_EQ(items, elements);
        manager.CloseDialog(layout.dialog);
    }
    for (const char* key : {"shop_item_type_used", "shop_item_type_all", "robot_case_miner"})
        EXPECT_NE(manager.GetLocalization().Get(key), key) << key;
    manager.DestroyAll();
    engine::FileUtils::getInstance()->setSearchPaths({});
}
