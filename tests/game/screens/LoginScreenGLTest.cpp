/*
 * Runs the client on the sample resources in a real window against a scripted server on loopback,
 * to test the start menu and the login screen. SetUp sizes the window, starts the server and sets
 * the default answers: a hero list with one hero "Walker", id 5, and a hero-ready answer for the
 * world "Sample". startClient must run before the other helpers: they use GlobalClient and the
 * login screen's global instance. From there, the helpers step frames on the fake clock, send real
 * pointer, key and character events, and read the screen's items. Tests check pixels read back
 * from frames, the messages the server received, and the screen's state.
 */
#include "game/screens/LoginScreen.h"

#include "game/base/Md5.h"
#include "game/base/RandomRange.h"
#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/client/LoginMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/EntityMessages.h"
#include "game/model/GameSettings.h"
#include "game/screens/MenuDataLogin.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/render3d/SpriteSheetManager.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/game/screens/ItemPixels.h"
#include "tests/game/screens/WindowFrames.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/SampleClientSetup.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/GameTestServer.h"
#include "tests/support/ServerMessageScript.h"

#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Image.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using DlgWrk::MenuDataLogin;
using engine::testing::DirectorGLFixture;
using game::testing::DifferingPixels;
using game::testing::WorkingFolder;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The same password is given to the test server and copied into the client's config, so their
// connection is accepted.
constexpr const char* kPassword = "korvant-test-pass";

// The client on the sample resources in a real window, its server the
// scripted one on loopback; the login screen is reached from the start
// menu's "Play" by real pointer events.
class LoginScreenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        game::testing::UseSampleResources(KORVANT_RESOURCES, working.path());
        // These globals are set before the client starts, so it opens its window at 800×600.
        WindowWidth = kWidth;
        WindowHeight = kHeight;
        ResetRandomRange();
        // An assertion failing in SetUp ends the test before its body runs.
        ASSERT_TRUE(server.Start());
        login.loginResponse.kind = LoginResponse::kHeroList;
        login.loginResponse.text = "Ann";
        // Entry fields, as the tests use them: the name, then the id a hero request carries (5),
        // then the type (0).
        login.loginResponse.entries.push_back({"Walker", "", 5, 0, "", ""});
        login.heroResponse.kind = HeroResponse::kHeroReady;
        login.heroResponse.worldName = "Sample";
        login.heroResponse.SetStart(1000.0f, 1000.0f, 0);
    }

    void TearDown() override
    {
        gated.openGate();
        server.Stop();
    }

    // The client running with the start menu, aimed at the test server.
    void startClient()
    {
        // The login script is started before the client, so the server can answer from the first
        // request on.
        login.Play();
        ASSERT_NE(gated.start(fixture), nullptr);
        ASSERT_TRUE(gated.runClient(fixture));
        ClientConfig& config = GlobalClient->config;
        // The address and port are set after the client starts but before the login screen opens,
        // and the connection only starts then. An empty address, as in AConnectionThatCannotStart,
        // therefore makes the connection fail when Login opens.
        std::strcpy(config.address, "127.0.0.1");
        config.port = server.Port();
        config.connectionPassword = kPassword;
    }

    // One frame of 40 ms: the network, the dialogs' tick, the drawing.
    std::vector<uint8_t> frame() { return game::testing::NextFrame(fixture, clock); }
    template <class Done>
    bool framesUntil(Done done, int limit = 1500)
    {
        // Gives up after 1500 frames by default, so a condition that never comes true fails the
        // test without hanging it.
        return game::testing::FramesUntil(fixture, clock, done, limit);
    }

    void clickItem(DialogItem* item)
    {
        ASSERT_NE(item, nullptr);
        game::testing::ClickItemAt(fixture, clock, *item);
    }
    void type(const std::string& text)
    {
        // Each char goes through unsigned char so bytes above 127 reach onChar as positive codes.
        for (const char c : text)
            fixture.view()->onChar(static_cast<unsigned char>(c));
        frame();
    }
    void pressKey(int key)
    {
        // Press and release each get their own frame, so the dialogs handle them one at a time.
        fixture.view()->onKey(key, 0, GLFW_PRESS, 0);
        frame();
        fixture.view()->onKey(key, 0, GLFW_RELEASE, 0);
        frame();
    }

    netkit::SystemAddress address()
    {
        netkit::SystemAddress client;
        // Blocks until the server has a client to report.
        server.WaitForClient(&client);
        return client;
    }
    DialogManager& manager() { return GlobalClient->dialogManager; }
    // Dereferences the screen's global instance: valid only while the login screen exists.
    MenuDataLogin& screen() { return *DlgWrk::MenuDataLoginInstance; }
    DialogItem* item(int32_t id) { return manager().FindItem(id); }
    DialogTextField* field(int32_t id) { return item(id)->AsTextField(); }
    // static_cast assumes the item is a list, with no check.
    DialogList* userList() { return static_cast<DialogList*>(item(screen().items.userList)); }
    std::string console() { return item(screen().items.console)->AsText()->GetSourceText(); }
    bool shown(const char* key)
    {
        for (const std::string& shownKey : screen().shownKeys) {
            if (shownKey == key)
                return true;
        }
        return false;
    }

    // From the start menu to the login panel, connected.
    void openLogin()
    {
        startClient();
        DialogItem* play = manager().GetDialogInfo("StartMenu")->openRoot->FindChild("Play");
        clickItem(play);
        ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("Login"); }));
        // Opening the dialog is not enough: the wait goes on until the login panel is open and the
        // server's text has arrived, which shows the connection is up.
        ASSERT_TRUE(framesUntil([&] { return screen().authPanelOpen && !GlobalClient->serverText.empty(); }));
    }
    // Logs in with the fields as given.
    void enter(const std::string& name, const std::string& password)
    {
        // Sets the fields directly and calls the Enter handler, without pointer or key events.
        field(screen().items.login)->SetText(name);
        field(screen().items.password)->SetText(password);
        LoginOnEnter(nullptr, 0);
    }

    engine::testing::FakeClock clock;
    DirectorGLFixture fixture{kWidth, kHeight};
    WorkingFolder working;
    GameTestServer server{kPassword};
    // Declared after the server because it takes a reference to it; members are destroyed in
    // reverse order, so the server outlives it.
    GameTestLogin login{server};
    game::testing::GatedMainScreen gated;
};

} // namespace

// The start menu stands over the sample world's picture, the island seen
// from above: grass in the middle of the window, the sea at its edges.
TEST_F(LoginScreenGL, TheStartMenuShowsTheSampleIslandFromAbove)
{
    startClient();
    ASSERT_TRUE(manager().IsOpen("StartMenu"));
    const std::vector<uint8_t> pixels = frame();
    game::testing::SaveFramePng(pixels, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "start-menu.png");
    // Grass: green exceeds both red and blue by more than 20. Sea: blue exceeds red by more than
    // 40 and green by more than 20.
    const auto grass = [](const std::vector<uint8_t>& p) { return p[1] > p[0] + 20 && p[1] > p[2] + 20; };
    const auto sea = [](const std::vector<uint8_t>& p) { return p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    // Window rows from the bottom: the middle of the island west of the
    // town, and the four corners.
    EXPECT_TRUE(grass(fixture.pixelAt(pixels, kWidth / 4, kHeight / 2)));
    // Corners 4 pixels in from each edge; pixelAt counts rows from the bottom.
    for (const auto& [x, y] : {std::pair{4, 4}, {kWidth - 5, 4}, {4, kHeight - 5}, {kWidth - 5, kHeight - 5}})
        EXPECT_TRUE(sea(fixture.pixelAt(pixels, x, y))) << x << " " << y;
}

TEST_F(LoginScreenGL, FromTheStartMenuToTheGameEnterThroughRealEvents)
{
    openLogin();
    const std::vector<uint8_t> pixels = frame();
    // The screenshot once connected, kept with the test output.
    game::testing::SaveFramePng(pixels, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "login-connected.png");
    const MenuDataLogin::Items& items = screen().items;
    // Each item must have drawn more than 20 pixels that differ from the panel just outside its
    // corner.
    for (int32_t id : {items.login, items.password, items.enter, items.registration, items.authorization,
                       items.console})
        EXPECT_GT(DifferingPixels(fixture, pixels, item(id)), 20) << item(id)->name;
    EXPECT_TRUE(shown("login_connecting"));
    EXPECT_TRUE(shown("login_on_connect"));

    // The login field has the focus: type into it, Tab to the password.
    EXPECT_EQ(manager().focusedId, items.login);
    type("player1");
    pressKey(GLFW_KEY_TAB);
    EXPECT_EQ(manager().focusedId, items.password);
    type("secret1");
    pressKey(GLFW_KEY_ENTER);
    // The typed login and a lowercase hex MD5 of the typed password are what the client holds once
    // the request is sent.
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginRequest));
    EXPECT_EQ(GlobalClient->account.login, "player1");
    EXPECT_EQ(GlobalClient->account.passwordDigest, Md5Hex("secret1"));

    // The one-row list and the closed login panel show that the hero-list answer has been handled;
    // "Ann" is that answer's text.
    ASSERT_TRUE(framesUntil([&] { return userList()->GetRowCount() == 1 && !screen().authPanelOpen; }));
    EXPECT_TRUE(item(items.heroesPanel)->IsVisible());
    EXPECT_NE(console().find("Ann"), std::string::npos);
    // One more frame before the row is read and clicked, so it is drawn where the click lands.
    frame();
    DialogButton* heroRow = userList()->GetRowButton(0);
    ASSERT_NE(heroRow, nullptr);
    clickItem(heroRow);
    GameTestServer::Message choice;
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginHero, &choice));
    EXPECT_TRUE(shown("LGN_RSP_HERO_LOAD"));

    // Choosing the hero leads to the game-enter message, the world named in the hero answer, and
    // the login kept as the last email.
    ASSERT_TRUE(framesUntil([&] { return !server.MessagesWithId(kMsgGameEnter).empty(); }));
    EXPECT_EQ(GlobalClient->worldManager.GetCurrentWorldName(), "Sample");
    EXPECT_EQ(GlobalClient->settings.lastEmail, "player1");
}

// The hero's row is drawn inside the list, where the player sees and
// clicks it: its name's glyphs in the row's rectangle, lit up under the
// pointer, and a click on them chooses the hero.
TEST_F(LoginScreenGL, TheHeroRowIsDrawnLitUnderThePointerAndChosenWhereItIsDrawn)
{
    openLogin();
    enter("player1", "secret1");
    ASSERT_TRUE(framesUntil([&] {
        // The authorise panel's animation must also have finished, so the row has stopped moving
        // before its pixels are read.
        return userList()->GetRowCount() == 1 && !screen().authPanelOpen && !screen().data.authorisePanel.IsPlaying();
    }));
    DialogButton* heroRow = userList()->GetRowButton(0);
    ASSERT_NE(heroRow, nullptr);
    const DialogRect rect = heroRow->GetScreenRect();
    struct Glyphs {
        int count = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    // Pixels of the name's colour inside the row (window rows from the top),
    // and their middle.
    const auto glyphs = [&](const std::vector<uint8_t>& pixels, auto isText) {
        Glyphs found;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y) {
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
                const std::vector<uint8_t> p = fixture.pixelAt(pixels, x, kHeight - 1 - y);
                if (isText(p[0], p[1], p[2])) {
                    ++found.count;
                    found.x += static_cast<float>(x);
                    found.y += static_cast<float>(y);
                }
            }
        }
        if (found.count > 0) {
            found.x /= static_cast<float>(found.count);
            found.y /= static_cast<float>(found.count);
        }
        return found;
    };
    // The two tests cannot both hold for one pixel: light needs blue above 150, yellow needs blue
    // below 140.
    const auto light = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
    const auto yellow = [](int r, int g, int b) { return r > 170 && g > 150 && b < 140; };

    const std::vector<uint8_t> listed = frame();
    game::testing::SaveFramePng(listed, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "login-hero-list.png");
    const Glyphs name = glyphs(listed, light);
    // More than 60 light pixels show the name drawn, with none yet in the active colour.
    EXPECT_GT(name.count, 60) << "no glyphs of \"Walker\" in the row at " << rect.x << " " << rect.y;
    EXPECT_EQ(glyphs(listed, yellow).count, 0);

    // Under the pointer the name takes the active colour.
    fixture.view()->onCursorMove(name.x, name.y);
    // The colour is checked on the second frame after the move.
    frame();
    EXPECT_GT(glyphs(frame(), yellow).count, 60);

    // A click on the glyphs' centre sends a hero request with the entry's id, 5.
    game::testing::ClickAt(fixture, clock, name.x, name.y);
    LoginHeroRequest request;
    ASSERT_TRUE(server.WaitForRequest(request));
    EXPECT_EQ(request.id, 5u);
}

// The status log's lines stand apart: between the glyphs of one line (its
// descenders too) and those of the next lies a row of the panel.
TEST_F(LoginScreenGL, TheStatusLinesStandApart)
{
    openLogin();
    login.loginResponse = LoginResponse();
    // Kind 10 is a refusal that adds a line to the log; waiting until no request is pending makes
    // sure that line is there before pixels are read.
    login.loginResponse.kind = 10;
    enter("abcdef", "123456");
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginRequest));
    ASSERT_TRUE(framesUntil([&] { return !screen().requestPending; }));
    const std::vector<uint8_t> pixels = frame();
    game::testing::SaveFramePng(pixels, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "login-status-lines.png");
    DialogText* log = item(screen().items.console)->AsText();
    const size_t lines = log->GetLineCount();
    ASSERT_GE(lines, 3u) << console();

    // Rows of the log with glyph pixels, in bands of rows that touch.
    const DialogRect rect = log->GetScreenRect();
    size_t bands = 0;
    bool inBand = false;
    // A row counts as glyph when any pixel has all three channels above 120; a band starts on each
    // glyph row that follows a non-glyph row. For example, glyphs on rows 0–9 and 11–20 with row
    // 10 clear give 2 bands. Two lines whose glyphs touch would merge into one band, and the count
    // would fall short of the line count.
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y) {
        bool glyph = false;
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w) && !glyph; ++x) {
            const std::vector<uint8_t> p = fixture.pixelAt(pixels, x, kHeight - 1 - y);
            glyph = std::min({p[0], p[1], p[2]}) > 120;
        }
        bands += glyph && !inBand ? 1 : 0;
        inBand = glyph;
    }
    EXPECT_EQ(bands, lines);
}

TEST_F(LoginScreenGL, TheLoginChecksItsFieldsAndShowsTheServersRefusals)
{
    openLogin();
    const MenuDataLogin::Items& items = screen().items;
    DialogText* hint = item(items.statusLine)->AsText();

    // Five bytes fail with the minimum of six in the hint; six pass.
    enter("abcde", "secret1");
    EXPECT_EQ(screen().hintKey, "login_auth_login_wrong");
    // The hint names the minimum length, so it contains the digit 6; the focus goes back to the
    // field that failed.
    EXPECT_NE(hint->GetSourceText().find('6'), std::string::npos);
    EXPECT_EQ(manager().focusedId, items.login);
    enter("abcdef", "12345");
    EXPECT_EQ(screen().hintKey, "login_auth_password_wrong");
    EXPECT_EQ(manager().focusedId, items.password);
    // A password of five characters still updates the digest, to MD5 of "12345", before the check
    // rejects it.
    const std::string digest = GlobalClient->account.passwordDigest;
    EXPECT_EQ(digest, Md5Hex("12345"));
    // An empty password keeps the digest it had and still fails.
    enter("abcdef", "");
    EXPECT_EQ(screen().hintKey, "login_auth_password_wrong");
    EXPECT_EQ(GlobalClient->account.passwordDigest, digest);
    // None of these failures sent a request to the server.
    EXPECT_TRUE(server.MessagesWithId(kMsgLoginRequest).empty());

    // "Registration" before the server offered it only hints.
    LoginOnRegistration(nullptr, 0);
    EXPECT_EQ(screen().hintKey, "login_reg_help1");
    // Thirty frames give any panel animation time to run; the login panel stays, and the
    // registration panel never opens.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FALSE(screen().regPanelOpen);
    EXPECT_TRUE(screen().authPanelOpen);

    // Each answer clears the pending request.
    struct Refusal {
        uint8_t kind;
        int32_t minutes;
        const char* shows;
    };
    // Kind 14 with 1500 minutes shows "1 d 1 h 0 min" (1500 = 1440 + 60); -1 shows the banned
    // line. The reason "%s%n" is printed as it stands. Kind 0 shows the second byte and the value
    // as "2.75".
    const Refusal refusals[] = {
        {14, 1500, "for 1 d 1 h 0 min. Reason: %s%n"},
        {14, -1, "The account is banned. Reason: %s%n"},
        {10, 0, "Wrong login or password."},
        {0, 0, "(the server needs 2.75)"},
    };
    size_t requests = 0;
    for (const Refusal& refusal : refusals) {
        login.loginResponse = LoginResponse();
        login.loginResponse.kind = refusal.kind;
        login.loginResponse.number = refusal.minutes;
        login.loginResponse.secondText = "%s%n";
        login.loginResponse.secondByte = 2;
        login.loginResponse.value = 75;
        enter("abcdef", "123456");
        EXPECT_TRUE(screen().requestPending);
        // The running count makes each refusal wait for its own new request, not an earlier one.
        ASSERT_TRUE(server.WaitForCount(kMsgLoginRequest, ++requests));
        ASSERT_TRUE(framesUntil([&] { return !screen().requestPending; })) << int(refusal.kind);
        EXPECT_NE(console().find(refusal.shows), std::string::npos) << console();
    }
    // The -1 ban never prints a duration, so no "for 0 d" line appears.
    EXPECT_EQ(console().find("for 0 d"), std::string::npos);
    EXPECT_EQ(GlobalClient->connectionState, 1);

    // "Cancel" disconnects; the login panel slides out, then the main panel,
    // whose end closes the screen and gives the start menu the focus.
    LoginOnCancel(nullptr, 0);
    // Cancel takes the connection state from 1 to 0 at once; the dialog closes only after its
    // panels have slid out.
    EXPECT_EQ(GlobalClient->connectionState, 0);
    ASSERT_TRUE(framesUntil([&] { return !manager().IsOpen("Login"); }));
    EXPECT_EQ(manager().focusedId, manager().GetDialogInfo("StartMenu")->openRoot->id);
}

TEST_F(LoginScreenGL, HeroRowsOfTypeZeroWithoutNumberCannotBeChosen)
{
    login.loginResponse.text = "%s%n";
    // Ghost has type 0 and id 0, so it cannot be chosen. Other has id 0 but type 2; the third
    // row's name, "%s%n", has id 7 and type 1.
    login.loginResponse.entries = {{"Ghost", "", 0, 0, "", ""}, {"Other", "", 0, 2, "", ""}, {"%s%n", "", 7, 1, "", ""}};
    // The hero stays busy, so the list stays.
    login.heroResponse.kind = 9;
    openLogin();
    enter("player1", "secret1");
    ASSERT_TRUE(framesUntil([&] { return userList()->GetRowCount() == 3 && !screen().authPanelOpen; }));
    // Names from the server show as they stand.
    EXPECT_NE(console().find("Welcome, %s%n."), std::string::npos) << console();
    EXPECT_EQ(userList()->GetRowText(2), "%s%n");

    // Five frames after clicking Ghost, still no hero request has reached the server.
    clickItem(userList()->GetRowButton(0));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(server.MessagesWithId(kMsgLoginHero).empty());

    clickItem(userList()->GetRowButton(1));
    LoginHeroRequest request;
    ASSERT_TRUE(server.WaitForRequest(request));
    EXPECT_EQ(request.type, 2);
    // The loading key is not shown when the type-2 request goes out. The busy answer shows its own
    // key and clears the list's selection to -1.
    EXPECT_FALSE(shown("LGN_RSP_HERO_LOAD"));
    ASSERT_TRUE(framesUntil([&] { return shown("LGN_RSP_HERO_BUSY"); }));
    EXPECT_EQ(userList()->GetSelected(), -1);

    // The third row sends the second hero request, and its name goes into the log as it stands.
    clickItem(userList()->GetRowButton(2));
    ASSERT_TRUE(server.WaitForCount(kMsgLoginHero, 2));
    EXPECT_NE(console().find("Loading the hero %s%n"), std::string::npos) << console();
}

TEST_F(LoginScreenGL, TheRegistrationPanelAndTheLoginPanelTakeTurns)
{
    login.loginResponse.kind = LoginResponse::kNoHero;
    login.loginResponse.entries.clear();
    // Kind 6 is the answer to the hero creation below; it shows the name-exists key at the end.
    login.createdResponse.kind = 6;
    openLogin();
    enter("player1", "secret1");
    // Code 2 presses "Registration": the login panel slides out, then the
    // registration panel in.
    ASSERT_TRUE(framesUntil([&] { return screen().regPanelOpen; }));
    EXPECT_FALSE(screen().authPanelOpen);
    EXPECT_EQ(screen().hintKey, "login_reg_use_symbols");
    EXPECT_TRUE(shown("LGN_RSP_HERO_NOT_EXIST"));
    EXPECT_NE(console().find("player1"), std::string::npos);
    // The registration panel gives the hero-name field the focus.
    EXPECT_EQ(manager().focusedId, screen().items.nameHero);

    // "Authorization" while registering: out with it, then the login panel in.
    LoginOnAuthorization(nullptr, 0);
    // The press is remembered while the registration panel slides out; the login panel starts
    // sliding in only afterwards.
    EXPECT_EQ(screen().pending, MenuDataLogin::Pending::Authorization);
    ASSERT_TRUE(framesUntil([&] { return !screen().regPanelOpen; }));
    ASSERT_TRUE(framesUntil([&] { return screen().data.authorisePanel.IsPlaying(); }));
    // Pressed again while it slides in: it slides out.
    LoginOnAuthorization(nullptr, 0);
    // A second press while it slides in switches the animation to its "End" frame, and the panel
    // ends closed.
    ASSERT_NE(screen().data.authorisePanel.GetCurrentFrame(), nullptr);
    EXPECT_EQ(screen().data.authorisePanel.GetCurrentFrame()->name, "End");
    ASSERT_TRUE(framesUntil([&] { return !screen().data.authorisePanel.IsPlaying(); }));
    EXPECT_FALSE(screen().authPanelOpen);

    LoginOnRegistration(nullptr, 0);
    ASSERT_TRUE(framesUntil([&] { return screen().regPanelOpen; }));
    // The avatars wrap around.
    const intptr_t first = 0;
    // The icon's userPointer holds the avatar index, cast to a pointer. From 0, Prev wraps to
    // size-1 (for 4 avatars, 3), and Next wraps back to 0.
    item(screen().items.iconHero)->userPointer = reinterpret_cast<void*>(first);
    LoginOnAvatarPrev(nullptr, 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(item(screen().items.iconHero)->userPointer),
              static_cast<intptr_t>(screen().avatars.size()) - 1);
    LoginOnAvatarNext(nullptr, 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(item(screen().items.iconHero)->userPointer), 0);

    // A bad name hints; a good one goes out, flagged as the first account
    // used on this computer.
    LoginOnCreateHero(nullptr, 0);
    EXPECT_EQ(screen().hintKey, "login_reg_empty_name");
    field(screen().items.nameHero)->SetText("bad name!");
    LoginOnCreateHero(nullptr, 0);
    EXPECT_EQ(screen().hintKey, "login_reg_wrong_symbols");
    field(screen().items.nameHero)->SetText("Hero_1");
    LoginOnCreateHero(nullptr, 0);
    CreateHeroRequest request;
    ASSERT_TRUE(server.WaitForRequest(request));
    EXPECT_EQ(request.heroName, "Hero_1");
    EXPECT_EQ(request.login, "player1");
    EXPECT_EQ(request.passwordDigest, Md5Hex("secret1"));
    EXPECT_TRUE(request.flag);
    ASSERT_TRUE(framesUntil([&] { return shown("LGN_RSP_HERO_NAME_EXIST"); }));
}

TEST_F(LoginScreenGL, ANewHeroIsWelcomedOnceWhenItFirstEntersTheGame)
{
    login.loginResponse.kind = LoginResponse::kNoHero;
    login.loginResponse.entries.clear();
    // The creation is answered like a chosen hero, so the new hero goes on into the game.
    login.createdResponse = login.heroResponse;
    // The new hero in its robot, then the game entered.
    using namespace game::testing;
    NewPlace robotPlace;
    robotPlace.cellX = 12;
    robotPlace.cellY = 8;
    const MessageBytes robot =
        Created(7, kScout, [&](netkit::BitStream& out) { WriteRobotState(out, "Scout", robotPlace); });
    // Queued after game entry, in this order: robot 7 at cell 12,8, then hero 1007 held in it,
    // then the entered-game message naming hero 1007 with the game settings.
    login.afterGameEnter.emplace_back(robot.data(), static_cast<uint32_t>(robot.size()));
    NewPlace inRobot;
    inRobot.inWorld = false;
    inRobot.holderId = 7;
    const MessageBytes hero = Created(1007, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, inRobot, 1000); });
    login.afterGameEnter.emplace_back(hero.data(), static_cast<uint32_t>(hero.size()));
    EnteredGameMessage entered;
    entered.heroId = 1007;
    netkit::BitStream out;
    entered.Write(out);
    GameSettings().WriteToStream(out, 1000, 2000);
    login.afterGameEnter.push_back(out);

    openLogin();
    enter("player1", "secret1");
    ASSERT_TRUE(framesUntil([&] { return screen().regPanelOpen; }));
    field(screen().items.nameHero)->SetText("Hero_1");
    LoginOnCreateHero(nullptr, 0);
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("Game"); }));
    // The welcome opens with the Game dialog, and the new-player flag is already back to 0.
    EXPECT_TRUE(manager().IsOpen("StartMsg"));
    EXPECT_EQ(GlobalClient->interface.newPlayerFlag, 0);
    const std::vector<uint8_t> welcome = frame();
    game::testing::SaveFramePng(welcome, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "start-message.png");
    DialogItem* text = manager().GetDialogInfo("StartMsg")->openRoot->FindChild("Menu");
    ASSERT_NE(text, nullptr);
    // More than 100 pixels of the welcome's text item differ from the panel behind it.
    EXPECT_GT(DifferingPixels(fixture, welcome, text), 100);

    // Escape closes it; the panel opening again later welcomes no more.
    pressKey(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(manager().IsOpen("StartMsg"));
    // The Game dialog is closed and opened again; with the flag cleared, no welcome opens this
    // time.
    manager().CloseDialog("Game");
    ASSERT_TRUE(manager().OpenDialog("Game"));
    frame();
    EXPECT_FALSE(manager().IsOpen("StartMsg"));
}

TEST_F(LoginScreenGL, SavedAccountsComeFromUserDataAndACutFileGivesNone)
{
    const std::string file = R"(<?xml version="1.0"?>
<UserData>
  <User Name="a1" Nick="Skipped" LastTimeNew="1"/>
  <User Name="a2" Nick="NoTime"/>
  <User Name="a3" Nick="Bob" LastTimeNew="5"/>
  <User Name="a4" Nick="bOB" LastTimeNew="0"/>
  <User Name="a5" Nick="Eve" LastTimeNew="x"/>
</UserData>
)";
    working.write("data/Data/UserData.xml", file);
    openLogin();
    // Of five entries only a4 is kept, under its nick lowercased to "bob"; a3, whose nick
    // lowercases to the same key, is not the one kept.
    ASSERT_EQ(screen().savedAccounts.size(), 1u);
    EXPECT_EQ(screen().savedAccounts["bob"], (std::pair<std::string, std::string>{"a4", "bOB"}));

    // Reopened on every cut of the file: never more than the whole gives,
    // the avatars kept.
    const size_t avatars = screen().avatars.size();
    // Lengths from 0 up to all but the last 3 bytes. Each cut is written while the dialog is
    // closed and read when it reopens; a cut may give fewer accounts but never more, and the
    // avatar count stays the same.
    for (size_t length : {size_t{0}, size_t{1}, size_t{5}, size_t{21}, size_t{30}, size_t{60}, size_t{99},
                          size_t{140}, size_t{200}, file.size() - 3}) {
        ASSERT_TRUE(manager().CloseDialog("Login"));
        frame();
        working.write("data/Data/UserData.xml", file.substr(0, length));
        ASSERT_TRUE(manager().OpenDialog("Login")) << length;
        frame();
        EXPECT_LE(screen().savedAccounts.size(), 1u) << length;
        EXPECT_EQ(screen().avatars.size(), avatars);
    }
}

TEST_F(LoginScreenGL, AConnectionThatCannotStartLeavesTheNoticeInsteadOfTheScreen)
{
    startClient();
    // An empty address makes the connection fail to start.
    GlobalClient->config.address[0] = '\0';
    ASSERT_TRUE(manager().OpenDialog("Login"));
    frame();
    // OpenDialog succeeds, yet after a frame the login screen is closed and the connecting-error
    // notice shows its localized text instead.
    EXPECT_FALSE(manager().IsOpen("Login"));
    ASSERT_TRUE(manager().IsOpen("ConnectingError"));
    DialogItem* text = manager().GetDialogInfo("ConnectingError")->openRoot->FindChild("Text");
    EXPECT_EQ(text->AsText()->GetSourceText(), manager().GetLocalization().Get("CONNECT_ERROR_CANT_CONNECT"));
}

TEST_F(LoginScreenGL, TruncatedAndGarbageAnswersFailCleanly)
{
    // A whole hero list, then every cut of it, then bytes of no meaning.
    LoginResponse whole;
    whole.kind = LoginResponse::kHeroList;
    whole.text = "Ann";
    whole.entries = {{"Walker", "x", 5, 0, "", ""}, {"Other", "y", 0, 2, "", ""}};
    netkit::BitStream written;
    whole.Write(written);
    const std::vector<uint8_t> bytes(written.GetData(), written.GetData() + written.GetNumberOfBytesUsed());
    std::vector<std::vector<uint8_t>> answers;
    // Prefixes of odd lengths only (1, 3, 5, and so on), each sent as a whole answer.
    for (size_t length = 1; length < bytes.size(); length += 2)
        answers.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(length));
    // Garbage answers that start with the login-response id, so they reach the same handling.
    answers.push_back({kMsgLoginResponse, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    answers.push_back({kMsgLoginResponse, 14, 0x13, 0x37, 0xFF, 0xFF});
    answers.push_back({kMsgLoginResponse, 200, 1, 2, 3});
    // Atomic because the server's handler reads it while the test loop writes it.
    std::atomic<size_t> next{0};
    server.OnMessage(kMsgLoginRequest, [&](GameTestServer& peer, const GameTestServer::Message& message) {
        // Clamped to the last answer, so a later request never reads past the list.
        const std::vector<uint8_t>& answer = answers[std::min<size_t>(next, answers.size() - 1)];
        peer.Send(netkit::BitStream(answer.data(), static_cast<uint32_t>(answer.size())), message.client);
    });
    openLogin();
    for (size_t i = 0; i < answers.size(); ++i) {
        next = i;
        enter("player1", "secret1");
        // Every answer, broken or not, must clear the pending request, and the list never shows
        // more rows than the two of the whole answer.
        ASSERT_TRUE(screen().requestPending) << i;
        ASSERT_TRUE(framesUntil([&] { return !screen().requestPending; })) << i;
        EXPECT_LE(userList()->GetRowCount(), 2) << i;
    }
    EXPECT_TRUE(manager().IsOpen("Login"));

    // Hero answers cut short change nothing but the log.
    HeroResponse ready;
    ready.kind = HeroResponse::kHeroReady;
    ready.worldName = "Sample";
    netkit::BitStream heroWritten;
    ready.Write(heroWritten);
    const std::vector<uint8_t> heroBytes(heroWritten.GetData(),
                                        heroWritten.GetData() + heroWritten.GetNumberOfBytesUsed());
    for (size_t length = 1; length < heroBytes.size(); ++length) {
        // Each prefix of a hero-ready answer is sent directly to the client's address, one frame
        // apart.
        ASSERT_TRUE(server.Send(netkit::BitStream(heroBytes.data(), static_cast<uint32_t>(length)), address()));
        frame();
    }
    for (int i = 0; i < 20; ++i)
        frame();
    // None of the cut hero answers moves the client on into entering the game.
    EXPECT_NE(GlobalClient->connectionState, 3);
    EXPECT_FALSE(screen().enteringGame);
}

// The registration panel shows the chosen hero's portrait, and its arrows
// change what is drawn there: each step another picture, round the list
// back to the first. The screenshot stays with the test output.
TEST_F(LoginScreenGL, TheRegistrationShowsAPortraitThatItsArrowsChange)
{
    login.loginResponse.kind = LoginResponse::kNoHero;
    login.loginResponse.entries.clear();
    openLogin();
    enter("newcomer", "secret1");
    ASSERT_TRUE(framesUntil([&] { return screen().regPanelOpen; }));
    const size_t count = screen().avatars.size();
    ASSERT_GE(count, 2u);
    DialogItem* icon = item(screen().items.iconHero);
    ASSERT_NE(icon, nullptr);
    // The pixels of the portrait's place, row by row from the top.
    const auto portrait = [&](const std::vector<uint8_t>& pixels) {
        const DialogRect rect = icon->GetScreenRect();
        std::vector<uint8_t> picture;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y) {
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
                const std::vector<uint8_t> pixel = fixture.pixelAt(pixels, x, kHeight - 1 - y);
                picture.insert(picture.end(), pixel.begin(), pixel.begin() + 3);
            }
        }
        return picture;
    };
    const std::vector<uint8_t> shown = frame();
    game::testing::SaveFramePng(shown, kWidth, kHeight, std::string(KORVANT_TEST_OUTPUT) + "login-registration.png");
    const std::vector<uint8_t> first = portrait(shown);
    ASSERT_FALSE(first.empty());
    // A picture, not the panel behind it: many colours.
    std::set<std::vector<uint8_t>> colours;
    // at + 2 < size keeps a partial last triple from being read.
    for (size_t at = 0; at + 2 < first.size(); at += 3)
        colours.insert({first[at], first[at + 1], first[at + 2]});
    EXPECT_GT(colours.size(), 8u);

    std::vector<std::vector<uint8_t>> seen{first};
    // count-1 clicks on Next, each picture differing from all seen so far. With 3 avatars: two
    // clicks give pictures 2 and 3, one more returns to 1, and Prev from there gives 3.
    for (size_t step = 1; step < count; ++step) {
        clickItem(item(screen().items.avatarNext));
        const std::vector<uint8_t> next = portrait(frame());
        for (const std::vector<uint8_t>& before : seen)
            EXPECT_NE(next, before) << "step " << step;
        seen.push_back(next);
    }
    clickItem(item(screen().items.avatarNext));
    EXPECT_EQ(portrait(frame()), first);
    clickItem(item(screen().items.avatarPrev));
    EXPECT_EQ(portrait(frame()), seen.back());
}
