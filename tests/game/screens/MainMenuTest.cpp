/*
 * Checks the start menu's fetch of the version file from the client's site. Each test opens the
 * menu from a small declared layout and ticks the scheduler and dialog manager until the menu's
 * Browser has finished and the menu has reacted. It then checks the info text, the update notice
 * and the loopback server's request count. The fixture points the global client at that server and
 * swaps the address opener for a recorder; its destructor clears both. A last test feeds cut and
 * random bytes straight to the version check.
 */
#include "game/screens/MainMenu.h"

#include "game/screens/Browser.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogText.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::testing::HttpTestServer;
using engine::testing::waitFor;

const char* const kLayout = R"(<StartMenu Id="1000" Rect="All" Worker="Menu_Main">
<Text Name="Version" Rect="All" Text="version"/>
<Text Name="Info" Rect="All"/>
<Button Name="OpenUrl" Rect="All"/>
<Button Name="NeedUpdate" Rect="All"/>
</StartMenu>)";

// The start menu of a small interface, the client's site pointed at the
// loopback server, and a recording opener in place of the user's browser.
class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest()
    {
        // The writable path goes to the fixture's folder before the user-default data is
        // installed, so anything that data writes lands there.
        engine::FileUtils::getInstance()->setWritablePath(ui.dir.path());
        InstallUserDefaultData();
        scheduler = engine::Director::getInstance()->getScheduler();
        GlobalClient = &client;
        // The menu reads the site address when it opens; the server-down test relies on this by
        // changing it after construction.
        client.config.siteAddress = server.url("/site");
        ui.Declare("StartMenu", 1000, kLayout);
        EXPECT_TRUE(ui.Load());
        // Records each address and reports success, so the button test can compare the list.
        SetMainMenuUrlOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }

    ~MainMenuTest() override
    {
        // Dialogs are destroyed and purged while the opener and global client still exist; only
        // then are those cleared.
        ui.manager.DestroyAll();
        ui.manager.PurgeDeleted();
        SetMainMenuUrlOpener(nullptr);
        GlobalClient = nullptr;
        engine::network::HttpClient::destroyInstance();
    }

    DialogItem* Child(const char* name) { return ui.manager.GetDialogInfo("StartMenu")->openRoot->FindChild(name); }
    bool Visible(const char* name) { return Child(name)->IsVisible(); }
    std::string Info() { return Child("Info")->AsText()->GetSourceText(); }

    // Opens the menu and ticks until the fetch has ended and been seen.
    bool OpenAndWait()
    {
        if (!ui.manager.OpenDialog("StartMenu"))
            return false;
        return waitFor(
            [] {
                Browser* browser = GetMainMenuBrowser();
                // A state other than loading is not enough: seenState must match it too, so the
                // menu has already acted on the result before the test reads the items.
                return browser && browser->state != Browser::kLoading && browser->seenState == browser->state;
            },
            [this] {
                scheduler->update(0.016f);
                ui.manager.Update();
                // Yields between ticks rather than spinning while the fetch runs.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }

    HttpTestServer server;
    game::testing::UiFixture ui;
    Client client;
    engine::Scheduler* scheduler = nullptr;
    std::vector<std::string> opened;
};

TEST_F(MainMenuTest, ShowsTheVersionAndTheNoticeWhenThePublishedVersionDiffers)
{
    struct Case {
        const char* file;
        bool notice;
    };
    // The menu shows version 1.074.00. The notice shows only when the file names another version:
    // v3="1" differs, and so does an unreadable v2. A missing v3, or an element other than
    // Version, shows none. The info text is always the raw file.
    const Case cases[] = {
        {R"(<Version v1="1" v2="74" v3="0"/>)", false},
        {R"(<Version v1="1" v2="74" v3="1"/>)", true},
        {R"(<Version v1="1" v2="74"/>)", false},
        {R"(<Version v1="1" v2="seventy-four" v3="0"/>)", true},
        {R"(<News/>)", false},
    };
    for (const Case& c : cases) {
        server.setFile("/site/client/version_2.xml", c.file);
        ASSERT_TRUE(OpenAndWait()) << c.file;
        const std::string version = Child("Version")->AsText()->GetSourceText();
        EXPECT_NE(version.find("<1.074.00>"), std::string::npos) << version;
        EXPECT_EQ(Visible("NeedUpdate"), c.notice) << c.file;
        EXPECT_EQ(Info(), c.file);
        // Closing and purging makes the next pass open a fresh menu, which fetches again; five
        // cases give five requests.
        ASSERT_TRUE(ui.manager.CloseDialog("StartMenu"));
        ui.manager.PurgeDeleted();
    }
    EXPECT_EQ(server.countRequests("GET", "/site/client/version_2.xml"), std::size(cases));
}

TEST_F(MainMenuTest, PlainTextShowsAsItStandsWithoutANotice)
{
    // Percent signs show as they stand.
    server.setFile("/site/client/version_2.xml", "News of the day: 100% more %s%n");
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Info(), "News of the day: 100% more %s%n");
    EXPECT_FALSE(Visible("NeedUpdate"));
}

TEST_F(MainMenuTest, WithTheServerDownNothingShows)
{
    // Nothing listens on loopback port 1, so the fetch fails.
    client.config.siteAddress = "http://127.0.0.1:1/";
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(GetMainMenuBrowser()->state, Browser::kFailed);
    EXPECT_TRUE(Info().empty());
    EXPECT_FALSE(Visible("NeedUpdate"));
}

TEST_F(MainMenuTest, ClosingDuringASlowAnswerCancelsItAndReopeningFetchesAgain)
{
    server.setFile("/site/client/version_2.xml", R"(<Version v1="2"/>)");
    // The held request stays unanswered until the menu is closed. Reopening makes a second
    // request, and v1="2" differs, so the notice shows.
    server.setHold(true);
    ASSERT_TRUE(ui.manager.OpenDialog("StartMenu"));
    ASSERT_TRUE(waitFor([this] { return server.heldCount() == 1; }, [] {}));
    ASSERT_TRUE(ui.manager.CloseDialog("StartMenu"));
    ui.manager.PurgeDeleted();
    EXPECT_EQ(GetMainMenuBrowser(), nullptr);
    server.setHold(false);

    ASSERT_TRUE(OpenAndWait());
    EXPECT_TRUE(Visible("NeedUpdate"));
    EXPECT_EQ(server.countRequests("GET", "/site/client/version_2.xml"), 2u);
}

TEST_F(MainMenuTest, TheSiteButtonsOpenTheirPages)
{
    server.setFile("/site/client/version_2.xml", "x");
    ASSERT_TRUE(OpenAndWait());
    Child("OpenUrl")->CallHook(DialogButton::kHookClicked, 0);
    Child("NeedUpdate")->CallHook(DialogButton::kHookClicked, 0);
    // OpenUrl opens the site followed by "/", and NeedUpdate opens new_client.html under it.
    const std::string site = server.url("/site") + "/";
    EXPECT_EQ(opened, (std::vector<std::string>{site, site + "new_client.html"}));
}

TEST(VersionFile, CutOrRandomTextFailsCleanly)
{
    const std::string file = R"(<?xml version="1.0"?><Version v1="1" v2="74" v3="9"/>)";
    EXPECT_TRUE(VersionFileNeedsUpdate(file));
    // Results of cut files are not checked; the calls only must return.
    for (const size_t cut : {0u, 1u, 5u, 10u, 21u, 22u, 30u, 40u, 50u, 52u})
        VersionFileNeedsUpdate(file.substr(0, cut));
    // A fixed seed repeats the same 50 byte strings, each 0 to 199 long, on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(static_cast<size_t>(random() % 200), '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        EXPECT_FALSE(VersionFileNeedsUpdate(bytes));
    }
}

} // namespace
