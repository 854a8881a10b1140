/*
 * Checks that truncated or random versions of each interface file make loading fail or succeed
 * without crashing. For each file kind, a fresh fixture writes valid copies of the other files and
 * the variant at that kind's path. If the UI loads and "Box" opens, the test drives the pointer, a
 * key, two updates, a draw and a second open. DestroyAll then runs whether or not anything loaded.
 * A second test feeds truncated and random dynamic menus from both menu sources into an open
 * dialog and expects the dialog to stay open.
 */
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#include <random>

using game::testing::UiFixture;

namespace {

// One kind of interface file: where the fixture keeps it and a valid text.
struct FileKind {
    const char* path;
    std::string valid;
};

const char* const kLayout = R"(<?xml version="1.0"?>
<Box Id="1000" Rect="All" Worker="Recorder" Command="create_menu Box" Info="key">
  <Item Name="A" X="1" Y="2" W="3" H="4" Key="escape" KeyCtrl="shift" TimeLife_ms="80" VpX="1" VpY="1" VpW="9" VpH="9"
        HAlignAdd="LEFT" VAlignAdd="BOTTOM" Move="1" UseHooks="1" Param1="-5" MouseShader="999">
    <Button Name="B" Rect="All" Viewport="All" Style="None"><Item Id="Send"/></Button>
  </Item>
  <Text Id="7" Worker="Ticker" WorkerShow="ButtonDefaultShow" FlagVisible="OFF" ENB="0" RadioGroup="1"/>
</Box>
<Localization><Text Key="key" Value="Text %d"/></Localization>
<DialogData Anything="1"/>)";

std::vector<std::string> variants(const std::string& valid, uint32_t seed)
{
    std::vector<std::string> result;
    for (int cut = 0; cut < 10; ++cut)
        result.push_back(valid.substr(0, valid.size() * static_cast<size_t>(cut) / 10));
    // The generator is seeded, so the noise is the same on every run.
    std::mt19937 random(seed);
    std::string noise(256, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    result.push_back(noise);
    return result;
}

} // namespace

TEST(InterfaceFiles, CutOrRandomFilesFailCleanly)
{
    // This fixture is only used for its default index text.
    UiFixture reference;
    const FileKind kinds[] = {
        {"ui/ui.xml", reference.index},
        {"ui/d/group.xml", R"(<Dialogs><GroupDialogs Name="N"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<DialogsInfo><Box Id="1000" AutoLoad="1"><NameFileDialog Value="Box.xml"/><Info Value="i"/></Box></DialogsInfo>)"},
        {"ui/d/rects.xml", R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/><Rect Name="B" W="-5"/></Rectangles>)"},
        {"ui/fonts.xml", R"(<Fonts><Font Name="fonts/x.ttf" Weight="9"/></Fonts><FontSet><Set Name="S"><sd Font="99" Size="-1"/></Set></FontSet>)"},
        {"ui/localization/ru.xml", R"(<Localization><Text Key="a" Value="b"/><Text Key="c"/></Localization>)"},
        {"ui/d/Box.xml", kLayout},
    };
    // The seed advances per kind, so each kind gets different noise.
    uint32_t seed = 1;
    for (const FileKind& kind : kinds) {
        for (const std::string& text : variants(kind.valid, seed++)) {
            UiFixture ui;
            ui.Declare("Box", 1000, kLayout);
            // Fonts and localization always start valid; when one of them is the kind under test,
            // the variant overwrites it below.
            ui.dir.write("ui/fonts.xml", kinds[3].valid);
            ui.dir.write("ui/localization/ru.xml", kinds[4].valid);
            // Load writes the index, the group and the rectangles itself.
            if (std::string(kind.path) == "ui/ui.xml")
                ui.index = text;
            else if (std::string(kind.path) == "ui/d/rects.xml")
                ui.rects = text;
            ui.dir.write("ui/ui.xml", ui.index);
            ui.dir.write("ui/d/rects.xml", ui.rects);
            // The group file is rebuilt from the declared dialogs and then replaced when it is the
            // kind under test.
            ui.dir.write("ui/d/group.xml", "<DialogsInfo>" + ui.declared + "</DialogsInfo>");
            if (std::string(kind.path) == "ui/d/group.xml")
                ui.dir.write(kind.path, text);
            else if (std::string(kind.path) != "ui/ui.xml" && std::string(kind.path) != "ui/d/rects.xml")
                ui.dir.write(kind.path, text);
            ui.manager.Init();
            if (ui.manager.LoadUi() && ui.manager.OpenDialog("Box", 3)) {
                ui.manager.OnMouseMove(5, 5);
                ui.manager.OnKey(kEventKeyDown, 6);
                ui.manager.Update();
                ui.manager.Update();
                ui.manager.Draw();
                ui.manager.OpenDialog("Box");
            }
            // This runs for every variant, including the ones whose load or open failed.
            ui.manager.DestroyAll();
        }
    }
}

TEST(InterfaceFiles, CutOrRandomDynamicMenusFailCleanly)
{
    UiFixture ui;
    ui.Declare("Box", 1000, R"(<Box Id="1000"><Text Id="3" Name="Asker"/></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    const std::string menu = R"(<?xml version="1.0"?><Item Name="DynamicMenu" Text="t" Command="chat_cmd a;create_menu Box">
<Button Id="5" Command="open_url https://x.org" CommandUnPress="quit"><Item/></Button></Item><Localization><Text Key="k" Value="v"/></Localization>)";
    // Each menu variant is built under the Asker text item, once per source, with an update after
    // each build.
    for (const DialogManager::MenuSource source : {DialogManager::MenuSource::Program, DialogManager::MenuSource::Fetched}) {
        for (const std::string& text : variants(menu, 99)) {
            ui.manager.BuildDynamicMenu(ui.Item(1003), text, source);
            ui.manager.Update();
        }
    }
    // None of the broken menus may close the dialog.
    EXPECT_TRUE(ui.manager.IsOpen("Box"));
}
