/*
 * Drives the in-game help screen end to end. A loopback HTTP server serves XML help pages built by
 * Page, and the test presses the HUD's Help button. Frames plus scheduler updates then carry each
 * download into the screen's Browser until Shown reports it drawn. The fixture's helpers read back
 * the content text, question rows, page buttons and request counts, and Drain flushes pending
 * answers so a check that nothing was fetched is not made too early. Each test starts from
 * begin.xml under the helpAddress set in SetUp, so any page a test opens must first go through
 * Serve.
 */
#include "game/screens/Browser.h"
#include "game/base/StartupValues.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/screens/HelpScreen.h"
#include "game/screens/ScreenLinks.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/ScreenRows.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/HttpTestServer.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using engine::testing::HttpTestServer;
using game::testing::InGameTest;

namespace {

// Key codes sent straight to the dialog roots' workers: Escape closes the help screen, while Q is
// a key the screen passes on to the HUD.
constexpr intptr_t kHelpScreenInGameKeyEscape = 6;
constexpr intptr_t kKeyQ = 140;
// The notes the screen shows, as read after ReadTexts("ru"): kLoading while a fetch is held,
// kBadData for a page that does not parse as a help page, and kFailed when the fetch itself fails.
const char* const kLoading = "Подгружаю..";
const char* const kBadData = "Неверные данные";
const char* const kFailed = "Произошла ошибка";

using QuestionList = std::vector<std::pair<std::string, std::string>>;

// The text as an XML attribute value; control characters as references.
std::string Attribute(const std::string& text)
{
    // Escapes the four markup characters and turns each byte below 0x20 into a numeric reference,
    // so "a\tb" becomes "a&#9;b". The unsigned cast keeps UTF-8 bytes, which are negative as char,
    // out of that branch, so they are copied as they are.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out += c;
        }
    }
    return out;
}

// A help page; a question's empty link is written as no "Link" at all
// unless it is "=", which writes an empty one.
std::string Page(const std::string& text, const QuestionList& questions = {})
{
    // Builds the root with one Content element and a Questions list; the bad-page test drops or
    // renames these same parts to get pages the screen must refuse.
    std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KorvantPage>\n<Content Text=\""
                       + Attribute(text) + "\"/>\n<Questions>\n";
    for (const auto& [question, link] : questions) {
        page += "<Question Text=\"" + Attribute(question) + "\"";
        // For {"Q", "="} this writes <Question Text="Q" Link=""/>, and for {"Q", ""} just
        // <Question Text="Q"/>, so tests can tell an empty link from a missing one.
        if (link == "=")
            page += " Link=\"\"";
        else if (!link.empty())
            page += " Link=\"" + Attribute(link) + "\"";
        page += "/>\n";
    }
    return page + "</Questions>\n</KorvantPage>\n";
}

// What the HUD's root heard of the keys.
std::vector<intptr_t>& HudKeys()
{
    // A function-local static keeps the record across RecordingHud calls, which get no test
    // object; a test clears it before use.
    static std::vector<intptr_t> keys;
    return keys;
}

// Stands in as the HUD root's worker: it records every key-down's code and returns kNotHandled, so
// it claims no key but still shows which keys reached the HUD.
int32_t RecordingHud(DialogItem*, uint32_t event, intptr_t a, intptr_t)
{
    if (event == kEventKeyDown)
        HudKeys().push_back(a);
    return kNotHandled;
}

// The player in game, in the engine's window, with the help site on a
// loopback web server; frames also run the engine's scheduler, which hands
// the downloads over (and the world's meshes, which need GL).
class HelpInGame : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        // The server starts before the window, so a failure to bind stops the test before any GL
        // work.
        web = std::make_unique<HttpTestServer>();
        ASSERT_TRUE(web->ok());
        InWindow::SetUp();
        // Without Ready() nothing below can run, so setup stops here.
        if (!Ready())
            return;
        // The screen's fixed texts as a player reads them in Russian.
        ReadTexts("ru");
        // Every page name is resolved under /faq/ on the loopback server, matching the paths Serve
        // and Fetches use.
        client().config.helpAddress = web->url("/faq/");
        // Kept so WebFrame can step the scheduler that hands the downloads over.
        scheduler = engine::Director::getInstance()->getScheduler();
        ASSERT_TRUE(EnterGame());
    }
    void TearDown() override
    {
        // Only with a working GL context is there a screen to tear down. The help dialog is closed
        // and purged first, then the shared HTTP client instance is destroyed so each test gets a
        // fresh one.
        if (gl && gl->ok()) {
            if (dialogs().IsOpen("Help"))
                dialogs().CloseDialog("Help");
            dialogs().PurgeDeleted();
            engine::network::HttpClient::destroyInstance();
        }
        InWindow::TearDown();
        // The server goes last, after the client and window that could still talk to it.
        web.reset();
    }

    void WebFrame()
    {
        Frame();
        // A 16 ms step after each frame lets the scheduler run the HTTP callbacks that fill the
        // browser.
        scheduler->update(0.016f);
    }
    // Until the browser's last change has been shown.
    bool Shown()
    {
        // Waits until a browser exists, has left kLoading and its seenState has caught up with
        // state, so the page or note has been drawn. Returns false if waitFor gives up first.
        return engine::testing::waitFor(
            [] {
                const Browser* browser = GetHelpBrowser();
                return browser && browser->state != Browser::kLoading && browser->seenState == browser->state;
            },
            [this] { WebFrame(); });
    }
    bool OpenHelp()
    {
        game::testing::PressButton(Button("Game", "Help"));
        return dialogs().IsOpen("Help");
    }
    // A later call for the same name replaces the page; names are relative to /faq/.
    void Serve(const std::string& name, const std::string& page) { web->setFile("/faq/" + name, page); }

    DialogButton* Button(const char* dialog, const char* name)
    {
        DialogItem* item = ItemOf(dialog, {name});
        return item ? item->AsButton() : nullptr;
    }
    void Click(const char* name) { game::testing::PressButton(Button("Help", name)); }
    // The question rows live in the list item named ContentList; the page text lives in the item
    // named Content.
    DialogList* Questions() { return AsDialogList(ItemOf("Help", {"ContentList"})); }
    std::string Rows() { return game::testing::RowTexts(Questions()); }
    void ClickRow(int32_t row) { game::testing::PressRow(Questions(), row); }
    // Follows the row's link and waits for the page.
    void Follow(int32_t row)
    {
        ClickRow(row);
        ASSERT_TRUE(Shown());
    }
    std::string Content()
    {
        DialogItem* item = ItemOf("Help", {"Content"});
        // Returns "(none)" when the item is missing or is not text, so a broken layout fails the
        // comparison instead of crashing.
        return item && item->AsText() ? item->AsText()->GetSourceText() : "(none)";
    }
    // The page buttons that are both visible and enabled.
    std::string Usable()
    {
        // Joins the names with single spaces in Prev, Next order, giving "", "PagePrev",
        // "PageNext" or "PagePrev PageNext".
        std::string usable;
        for (const char* name : {"PagePrev", "PageNext"}) {
            DialogItem* item = ItemOf("Help", {name});
            if (item && item->IsVisible() && item->IsEnabled())
                usable += std::string(usable.empty() ? "" : " ") + name;
        }
        return usable;
    }
    bool HudHelpChecked()
    {
        DialogButton* button = Button("Game", "Help");
        return button && button->GetState() == DialogButton::kChecked;
    }
    size_t Fetches(const std::string& name = {}) const
    {
        // An empty name passes an empty path, which the tests read as the count of every GET the
        // server saw; otherwise only requests for that page count.
        return web->countRequests("GET", name.empty() ? std::string() : "/faq/" + name);
    }
    // Every answer sent before this one has been handed over.
    bool Drain()
    {
        bool delivered = false;
        // The marker has an UNKNOWN request type and its callback only sets a flag. Once that
        // callback has run, answers sent before it are taken as delivered.
        auto* marker = new engine::network::HttpRequest;
        marker->setRequestType(engine::network::HttpRequest::Type::UNKNOWN);
        marker->setResponseCallback([&delivered](auto*, auto*) { delivered = true; });
        engine::network::HttpClient::getInstance()->send(marker);
        // The test's own reference is dropped once send has been called.
        marker->release();
        return engine::testing::waitFor([&] { return delivered; }, [this] { WebFrame(); });
    }

    std::unique_ptr<HttpTestServer> web;
    engine::Scheduler* scheduler = nullptr;
};

} // namespace

TEST(HelpPageName, OnlyPlainNamesOfTheSiteAreOpened)
{
    // Plain relative names of letters, digits, dots, dashes, underscores and inner slashes pass.
    // The refused list covers empty, absolute and scheme names, "..", doubled slashes, queries,
    // fragments, @, %, whitespace, backslashes, control characters and non-ASCII bytes.
    for (const char* name : {"a.xml", "begin.xml", "weapons/laser-2_b.xml", "A9", "x.y.z"})
        EXPECT_TRUE(IsHelpPageName(name)) << name;
    for (const char* name : {"", "https://evil/", "../x", "//evil/x", "/etc/passwd", "a/../b", "a//b", "a..b",
                             "http:x", "user@host", "a?b=1", "a#top", "a b", "a\\b", "%s%n", "a\tb", "a\nb",
                             "\xD0\xBF.xml"})
        EXPECT_FALSE(IsHelpPageName(name)) << name;
}

TEST_F(HelpInGame, TheFirstPageShowsAfterTheLoadingNoteAndClosingClearsTheHudButton)
{
    Serve("begin.xml", Page("Welcome", {{"Moving", "move.xml"}}));
    // The server keeps requests unanswered until setHold(false), so the loading state can be seen.
    web->setHold(true);
    ASSERT_TRUE(OpenHelp());
    EXPECT_TRUE(HudHelpChecked());
    // Waits until the request for begin.xml is held; one more frame then draws the loading note
    // with no rows.
    ASSERT_TRUE(engine::testing::waitFor([&] { return web->heldCount() == 1; }, [this] { WebFrame(); }));
    WebFrame();
    EXPECT_EQ(Content(), kLoading);
    EXPECT_EQ(Rows(), "");

    web->setHold(false);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Content(), "Welcome");
    EXPECT_EQ(Rows(), "Moving;");
    EXPECT_EQ(Usable(), "");
    // Only one request for the first page, even though the wait above saw it held.
    EXPECT_EQ(Fetches("begin.xml"), 1u);

    // Keys go on to the HUD; Escape closes the screen.
    DialogItem* hud = Root("Game");
    ASSERT_NE(hud, nullptr);
    // The HUD's worker is swapped for RecordingHud and put back before the key record is checked.
    const DialogWorker saved = hud->worker;
    hud->worker = RecordingHud;
    HudKeys().clear();
    Root("Help")->Call(kEventKeyDown, kKeyQ);
    EXPECT_TRUE(dialogs().IsOpen("Help"));
    Root("Help")->Call(kEventKeyDown, kHelpScreenInGameKeyEscape);
    hud->worker = saved;
    // Only Q arrived: the help screen passed it on and handled Escape itself.
    EXPECT_EQ(HudKeys(), std::vector<intptr_t>{kKeyQ});
    // The close button's command runs with the frame's commands.
    ExecuteCommandBuffer();
    // Two frames let the closing take effect; afterwards the HUD's Help button is no longer
    // checked and the browser is gone.
    Frames(2);
    EXPECT_FALSE(dialogs().IsOpen("Help"));
    EXPECT_FALSE(HudHelpChecked());
    EXPECT_EQ(GetHelpBrowser(), nullptr);
}

TEST_F(HelpInGame, GoingBackAndFollowingALinkDropsTheLaterPages)
{
    Serve("begin.xml", Page("Begin", {{"To a", "a.xml"}}));
    Serve("a.xml", Page("A", {{"To b", "b.xml"}}));
    Serve("b.xml", Page("B", {{"Back to a", "a.xml"}}));
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());
    Follow(0);
    EXPECT_EQ(Content(), "A");
    EXPECT_EQ(Usable(), "PagePrev");
    Follow(0);
    EXPECT_EQ(Content(), "B");

    // Going back from B to A leaves B ahead in the history, so both page buttons are usable.
    Click("PagePrev");
    EXPECT_EQ(Content(), "A");
    EXPECT_EQ(Usable(), "PagePrev PageNext");
    Click("PagePrev");
    EXPECT_EQ(Content(), "Begin");
    EXPECT_EQ(Usable(), "PageNext");
    Click("PageNext");
    EXPECT_EQ(Content(), "A");
    Click("PagePrev");
    EXPECT_EQ(Rows(), "To a;");

    // Following a link from Begin while A and B lie ahead puts A at index 1 and clears index 2, so
    // PageNext is no longer usable.
    Follow(0);
    EXPECT_EQ(Content(), "A");
    EXPECT_EQ(Usable(), "PagePrev");
    EXPECT_EQ(GetHelpBrowser()->pageIndex, 1);
    EXPECT_EQ(GetHelpBrowser()->pages[2], "");
    // Nothing further to go to.
    Click("PageNext");
    EXPECT_EQ(Content(), "A");
}

TEST_F(HelpInGame, TheHistoryKeepsTenPages)
{
    // Eleven pages are offered: Begin and P1 to P10.
    Serve("begin.xml", Page("Begin", {{"Next", "p1.xml"}}));
    for (int i = 1; i <= 10; ++i)
        Serve("p" + std::to_string(i) + ".xml",
              Page("P" + std::to_string(i), {{"Next", "p" + std::to_string(i + 1) + ".xml"}}));
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());
    // Begin fills index 0 and P1 to P9 fill indexes 1 to 9. Following to P10 then overwrites index
    // 9 instead of adding a page, so one step back shows P8.
    for (int i = 1; i <= 10; ++i)
        Follow(0);
    EXPECT_EQ(Content(), "P10");
    EXPECT_EQ(GetHelpBrowser()->pageIndex, 9);
    EXPECT_EQ(Usable(), "PagePrev");

    Click("PagePrev");
    EXPECT_EQ(Content(), "P8");
    // Eight more steps reach Begin at index 0, where only PageNext stays usable and a further
    // PagePrev changes nothing.
    for (int i = 0; i < 8; ++i)
        Click("PagePrev");
    EXPECT_EQ(Content(), "Begin");
    EXPECT_EQ(Usable(), "PageNext");
    Click("PagePrev");
    EXPECT_EQ(Content(), "Begin");
}

TEST_F(HelpInGame, TextsShowAsTheyStandAndOnlyLinkedQuestionsCanBeChosen)
{
    // Printf-style sequences, a tab and control bytes go through Attribute as references and must
    // come back character for character.
    const std::string hostile = "100% sure %s%n\tand\x01 bell\x07";
    Serve("begin.xml", Page(hostile, {{"No link %s%n", ""},
                                      {"First\x01 linked", "a.xml"},
                                      {"Empty link", "="},
                                      {"Second linked", "b.xml"},
                                      {"", "c.xml"}}));
    Serve("b.xml", Page("Answer B"));
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Content(), hostile);
    // Each row ends with a semicolon; the last question has empty text, giving the final ";;".
    EXPECT_EQ(Rows(), "No link %s%n;First\x01 linked;Empty link;Second linked;;");

    DialogList* list = Questions();
    ASSERT_EQ(list->GetRowCount(), 5);
    // Only rows with a non-empty link are selectable. Linked rows number their links from 0 in
    // order (a.xml 0, b.xml 1, c.xml 2), while unlinked rows keep 0.
    const bool selectable[] = {false, true, false, true, true};
    const int32_t values[] = {0, 0, 0, 1, 2};
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(list->rows[row].selectable, selectable[row]) << row;
        EXPECT_EQ(list->rows[row].value, values[row]) << row;
    }

    // An unlinked question opens nothing.
    ClickRow(0);
    ClickRow(2);
    // Drain makes sure no request from those clicks is still on its way before counting; only the
    // first page was fetched.
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(Content(), hostile);

    // The second link is the fourth row's.
    Follow(3);
    // Row 3 carries link value 1, so b.xml is fetched; that page has no questions and shows no
    // rows.
    EXPECT_EQ(Fetches("b.xml"), 1u);
    EXPECT_EQ(Content(), "Answer B");
    EXPECT_EQ(Rows(), "");
}

TEST_F(HelpInGame, LinksThatAreNoPlainPageNameOpenNothing)
{
    // Each refused link gets a row "Go <link>"; the last row, "Fine", sits at index size(refused),
    // which is 9.
    const char* const refused[] = {"https://evil/", "../x", "//evil/x", "/faq/a.xml", "a.xml?x=1",
                                   "a.xml#top",     "me@evil", "%s%n",   "a\tb"};
    QuestionList questions;
    for (const char* link : refused)
        questions.emplace_back(std::string("Go ") + link, link);
    questions.emplace_back("Fine", "a.xml");
    Serve("begin.xml", Page("Links", questions));
    Serve("a.xml", Page("A"));
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());

    for (int32_t row = 0; row < static_cast<int32_t>(std::size(refused)); ++row) {
        ClickRow(row);
        // A refused link neither selects the row nor starts a load, so the browser stays kLoaded.
        EXPECT_EQ(Questions()->GetSelected(), -1) << refused[row];
        EXPECT_EQ(GetHelpBrowser()->state, Browser::kLoaded) << refused[row];
    }
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(Content(), "Links");

    Follow(static_cast<int32_t>(std::size(refused)));
    EXPECT_EQ(Content(), "A");
    // Only begin.xml and a.xml were ever requested.
    EXPECT_EQ(Fetches(), 2u);
}

TEST_F(HelpInGame, BadPagesShowTheDataNoteAndAFailedFetchKeepsThePage)
{
    // In order: not XML, a wrong root element, no Questions, no Content, and an unclosed Questions
    // element.
    const std::string bad[] = {
        "plain text, 100%",
        "<Other><Content Text=\"x\"/><Questions/></Other>",
        "<KorvantPage><Content Text=\"x\"/></KorvantPage>",
        "<KorvantPage><Questions/></KorvantPage>",
        "<KorvantPage><Content Text=\"x\"/><Questions>",
    };
    QuestionList questions;
    for (size_t i = 0; i < std::size(bad); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".xml";
        Serve(name, bad[i]);
        questions.emplace_back(name, name);
    }
    questions.emplace_back("Gone", "missing.xml");
    Serve("begin.xml", Page("Begin", questions));
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());

    for (size_t i = 0; i < std::size(bad); ++i) {
        // Each bad page still becomes a history entry: it shows the data note with no rows,
        // PagePrev goes back to Begin, and the next Follow replaces it.
        Follow(static_cast<int32_t>(i));
        EXPECT_EQ(Content(), kBadData) << bad[i];
        EXPECT_EQ(Rows(), "") << bad[i];
        Click("PagePrev");
        EXPECT_EQ(Content(), "Begin");
    }

    // A failed fetch: the note, the previous page's rows and the history.
    const std::string rows = Rows();
    // missing.xml was never served. The failure shows kFailed but keeps Begin's rows and pageIndex
    // 0, and the last bad page, still ahead in the history, keeps PageNext usable.
    Follow(static_cast<int32_t>(std::size(bad)));
    EXPECT_EQ(Content(), kFailed);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(GetHelpBrowser()->pageIndex, 0);
    EXPECT_EQ(Usable(), "PageNext");

    // The server stopped: the next link fails too.
    web.reset();
    Follow(0);
    EXPECT_EQ(Content(), kFailed);
    EXPECT_EQ(Rows(), rows);
}

TEST_F(HelpInGame, ClosingDuringAFetchDropsItAndReopeningStartsAgain)
{
    Serve("begin.xml", Page("Begin"));
    web->setHold(true);
    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(engine::testing::waitFor([&] { return web->heldCount() == 1; }, [this] { WebFrame(); }));
    // The HUD button is pressed again while begin.xml is held, closing the screen mid-fetch.
    game::testing::PressButton(Button("Game", "Help"));
    Frames(2);
    ASSERT_FALSE(dialogs().IsOpen("Help"));
    EXPECT_FALSE(HudHelpChecked());
    web->setHold(false);
    // Releasing and draining delivers the held answer while the screen is closed; the screen stays
    // closed.
    ASSERT_TRUE(Drain());
    Frames(2);

    ASSERT_TRUE(OpenHelp());
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Content(), "Begin");
    // The reopened screen asks for begin.xml again, so the held request and the new one make two.
    EXPECT_EQ(Fetches("begin.xml"), 2u);
}
