/*
 * Drives UpdateScreen in a real GL window against a loopback HTTPS server. The fixture points the
 * update root at a test folder, publishes and installs manifests built from FixtureManifest, and
 * steps frames by hand on a fake clock. Tests read the screen's status, error and progress labels,
 * its error menu and floating labels, the globals UpdateFailureCount and FloatingLabelClock, and
 * the server's request counts. Holding server answers lets a test stop an update between steps.
 * Events either come from the real AssetsManagerEx or are dispatched by hand under its event name.
 */
#include "game/app/UpdateScreen.h"

#include "game/app/MainScreen.h"
#include "game/base/Md5.h"
#include "game/base/ProcessArguments.h"
#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/WaitFor.h"

#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItemLabel.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/PoolManager.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventAssetsManagerEx.h"
#include "engine/extensions/Manifest.h"
#include "engine/extensions/UpdateStaging.h"
#include "engine/network/Downloader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/TextureCache.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using engine::extension::AssetsManagerEx;
using engine::extension::EventAssetsManagerEx;
using engine::testing::FixtureManifest;
using engine::testing::readFile;
using game::testing::WorkingFolder;
using Code = EventAssetsManagerEx::EventCode;

namespace {

// The background and layout checks derive their expected numbers from this 320 by 240 window.
constexpr int kUpdateWidth = 320;
constexpr int kUpdateHeight = 240;

// Passed to manifestJson, which fills in each asset's digest with it.
std::string digestOf(const std::string& bytes)
{
    return Md5HexString(bytes.data(), bytes.size());
}

std::string versionOf(const std::string& manifestPath)
{
    auto* manifest = new engine::extension::Manifest(manifestPath);
    // A manifest that fails to load yields a text that equals no version, so a broken file fails
    // any version check.
    const std::string version = manifest->isLoaded() ? manifest->getVersion() : "(not loaded)";
    manifest->release();
    return version;
}

// The words are a local copy, so the pointers taken from them stay valid for the call. argv ends
// in a null entry like a real one, and the count excludes it.
void setArguments(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    SetProcessArguments(static_cast<int>(words.size()), argv.data());
}

std::vector<std::string> itemTexts(engine::Menu* menu)
{
    std::vector<std::string> texts;
    for (engine::Node* child : menu->getChildren()) {
        auto* item = dynamic_cast<engine::MenuItemLabel*>(child);
        auto* label = item ? dynamic_cast<engine::Label*>(item->getLabel()) : nullptr;
        // A child that is not a label item still adds an entry, so the list comparison fails
        // instead of skipping it.
        texts.push_back(label ? label->getString() : std::string("(not a label item)"));
    }
    return texts;
}

// The update screen in a real window, its update root in a writable folder
// of the test's own, and its update server on loopback. Engine time stands
// still: the floating labels move only when a test moves them.
class UpdateScreenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needs a GL context before anything touches the director or the window.
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        ASSERT_TRUE(server.ok());
        // Downloads must trust the test server's certificate, or every fetch fails before any
        // update logic runs.
        engine::network::Downloader::setSSLVerification(server.certificateFile());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        writable = working.path() + "data/";
        root = writable + "game/";
        files->setWritablePath(writable);
        files->createDirectory(root);
        files->setDefaultResourceRootPath(root);
        // With no search paths, the default resource root is the update root, as the assertion
        // checks.
        files->setSearchPaths({});
        ASSERT_EQ(GetUpdateRoot(), root);
        InstallUserDefaultData();
        WindowWidth = kUpdateWidth;
        WindowHeight = kUpdateHeight;
        // The built-in address is kept for restoring in TearDown and for the https check in the
        // plain-HTTP test.
        _previousServer = UpdateServerAddress;
        UpdateServerAddress = server.url("");
        package = server.url("/assets-setup/windows/");
        // These globals outlive a test, so each test starts from zero.
        FloatingLabelClock = 0.0f;
        UpdateFailureCount = 0;
        // A plain program name, so no test runs "repair" unless it asks for it.
        setArguments({"korvant"});
    }

    void TearDown() override
    {
        // Stops holding so no held request is left waiting on the server while it ends.
        server.setHold(false);
        if (_screen)
            _screen->release();
        UpdateServerAddress = _previousServer;
        SetProcessArguments(0, nullptr);
        engine::network::Downloader::setSSLVerification("");
    }

    // The screen as the first scene, on the stage and not yet ticked; kept
    // alive for the test's checks after it has been replaced.
    UpdateScreen* start()
    {
        // The extra retain balances the release in TearDown and keeps the screen readable after
        // the director has moved to the main screen.
        _screen = UpdateScreen::create();
        EXPECT_NE(_screen, nullptr);
        if (!_screen)
            return nullptr;
        _screen->retain();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(_screen);
        fixture.director()->runWithScene(scene);
        // The first frame puts the scene on the stage; the screen's ticks
        // begin with the next.
        frame();
        return _screen;
    }

    // One frame of a 60 Hz display: the scheduler's tick (the screen, and
    // every sixth frame the downloader), the scene switch, the drawing.
    void frame()
    {
        clock.advanceSeconds(1.0 / 60);
        fixture.director()->drawScene();
        // Clears autoreleased objects each frame, as the engine's main loop does between frames.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        if (_screen) {
            const std::string status = _screen->statusLabel()->getString();
            // Consecutive repeats are dropped, so statuses is the sequence of distinct texts
            // shown.
            if (statuses.empty() || statuses.back() != status)
                statuses.push_back(status);
        }
        // Gives the downloader and server threads time to work between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    template <class Done>
    bool runUntil(Done done)
    {
        // Runs frames until done returns true, as engine::testing::waitFor allows, and reports
        // whether it did.
        return engine::testing::waitFor(done, [this] { frame(); });
    }

    bool mainScreenRuns() const
    {
        engine::Scene* scene = fixture.director()->getRunningScene();
        if (!scene)
            return false;
        const auto& children = scene->getChildren();
        // Only the running scene's direct children are looked at, and the main screen counts as
        // running once one of them is a MainScreen.
        return std::any_of(children.begin(), children.end(),
                           [](engine::Node* child) { return dynamic_cast<MainScreen*>(child) != nullptr; });
    }

    // The package on the server at this version.
    FixtureManifest published(const std::string& version) const
    {
        FixtureManifest manifest;
        manifest.version = version;
        manifest.packageUrl = package;
        // Only the version and URLs are set; tests add assets before publishing.
        manifest.remoteManifestUrl = package + "project.manifest";
        return manifest;
    }

    void publish(const FixtureManifest& manifest)
    {
        server.setFile("/assets-setup/windows/project.manifest", engine::testing::manifestJson(manifest, digestOf));
        // Each asset is served under its path when one is given, else under its key.
        for (const auto& [key, asset] : manifest.assets)
            server.setFile("/assets-setup/windows/" + (asset.path.empty() ? key : asset.path), asset.content);
    }

    void install(const FixtureManifest& manifest) const
    {
        // data/game/ is the update root, so this is the installed manifest.
        working.write("data/game/project.manifest", engine::testing::manifestJson(manifest, digestOf));
    }

    // A left click on the node's centre, through the window.
    void click(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        // Takes the centre in the node's own space, then moves it into world space.
        engine::Vec3 point(size.width / 2, size.height / 2, 0);
        node->getNodeToWorldTransform().transformPoint(&point);
        // The window's cursor y counts from the top and world y from the bottom, hence the flip.
        fixture.view()->onCursorMove(point.x, kUpdateHeight - point.y);
        fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }

    engine::MenuItemLabel* menuItem(UpdateScreen* screen, const std::string& text) const
    {
        // Returns null when there is no menu or no item with that text; callers assert on it.
        if (!screen->errorMenu())
            return nullptr;
        for (engine::Node* child : screen->errorMenu()->getChildren()) {
            auto* item = dynamic_cast<engine::MenuItemLabel*>(child);
            auto* label = item ? dynamic_cast<engine::Label*>(item->getLabel()) : nullptr;
            if (label && label->getString() == text)
                return item;
        }
        return nullptr;
    }

    // An event of the manager as the manager would send it.
    static void dispatch(const std::string& eventName, Code code, float percent = 0, const std::string& assetId = {},
                         const std::string& message = {})
    {
        // No manager is attached; listeners are chosen by the event name alone.
        EventAssetsManagerEx event(eventName, nullptr, code, percent, 0, assetId, message);
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    engine::testing::FakeClock clock;
    engine::testing::HttpsTestServer server;
    engine::testing::DirectorGLFixture fixture{kUpdateWidth, kUpdateHeight};
    WorkingFolder working;
    std::string writable;
    std::string root;
    std::string package;
    // Every status text shown, in order, without repeats.
    std::vector<std::string> statuses;

    // The built-in server's address, as the program has it.
    std::string _previousServer;

private:
    UpdateScreen* _screen = nullptr;
};

} // namespace

TEST_F(UpdateScreenGL, WithoutAServerTheErrorMenuOffersFourWaysAndLaunchingReachesTheMainScreen)
{
    {
        // The server ends at the close of this block, leaving an address on which nothing answers.
        engine::testing::HttpsTestServer gone;
        UpdateServerAddress = gone.url("");
    }
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    // Before the first tick the status shows its untranslated key.
    EXPECT_EQ(screen->statusLabel()->getString(), "title_status_none");
    // The background covers the window: scaled by the larger ratio.
    engine::Texture2D* background =
        fixture.director()->getTextureCache()->getTextureForKey("/background_jpg", false);
    ASSERT_NE(background, nullptr);
    int backgrounds = 0;
    for (engine::Node* child : screen->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getTexture() == background) {
            ++backgrounds;
            // For 320 by 240, 320/1920 is about 0.167 and 240/1080 about 0.222. The larger scale
            // gives a 427 by 240 image, which covers the window in both directions.
            EXPECT_FLOAT_EQ(sprite->getScale(), std::max(kUpdateWidth / 1920.0f, kUpdateHeight / 1080.0f));
            EXPECT_FLOAT_EQ(sprite->getPositionX(), kUpdateWidth / 2.0f);
            EXPECT_FLOAT_EQ(sprite->getPositionY(), kUpdateHeight / 2.0f);
        }
    }
    EXPECT_EQ(backgrounds, 1);

    ASSERT_TRUE(runUntil([&] { return screen->errorMenu() != nullptr; }));
    // All four ways are offered, in this order.
    EXPECT_EQ(itemTexts(screen->errorMenu()),
              (std::vector<std::string>{"Запустить без обновления", "Повторить попытку обновления", "Закрыть игру",
                                        "Начать полную установку"}));
    EXPECT_EQ(screen->statusLabel()->getString(), "Ошибка обновления");
    EXPECT_EQ(screen->errorLabel()->getString(), "файл версии не скачан");
    ASSERT_FALSE(screen->floatingLabels().empty());
    EXPECT_EQ(screen->floatingLabels().front()->getString(), "файл версии не скачан");

    engine::MenuItemLabel* launch = menuItem(screen, "Запустить без обновления");
    ASSERT_NE(launch, nullptr);
    // The first item launches the game without updating, which must bring up the main screen.
    click(launch);
    ASSERT_TRUE(runUntil([&] { return mainScreenRuns(); }));
}

TEST_F(UpdateScreenGL, AnHttpUpdateServerIsRefusedAndShownAsAnUpdateError)
{
    // The built-in address uses https, so refusing plain http does not block the default setup.
    EXPECT_EQ(_previousServer.rfind("https://", 0), 0u);
    UpdateServerAddress = server.plainUrl("");
    publish(published("1"));
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntil([&] { return screen->errorMenu() != nullptr; }));
    EXPECT_EQ(screen->errorLabel()->getString(), "файл версии не скачан");
    EXPECT_EQ(screen->statusLabel()->getString(), "Ошибка обновления");
    // The refusal happens before any request reaches the server.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(mainScreenRuns());
}

TEST_F(UpdateScreenGL, ASetupRunWritesTheBuiltInManifestInstallsThePackageAndChecksAgain)
{
    FixtureManifest v1 = published("1");
    v1.assets["a.txt"] = {"alpha"};
    publish(v1);
    // Holding lets answers out only as the test releases them, so the setup state can be seen.
    server.setHold(true);

    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    frame();
    EXPECT_TRUE(screen->isSetupRun());
    // A setup run first writes a built-in manifest with an empty version and no assets, byte for
    // byte as shown.
    EXPECT_EQ(readFile(root + "project.manifest"),
              "{\n"
              "\t\"packageUrl\" : \"" + package + "\",\n"
              "\t\"remoteManifestUrl\" : \"" + package + "project.manifest\",\n"
              "\t\"version\" : \"\",\n"
              "\t\"engineVersion\" : \"3.8\",\n"
              "\t\"assets\" : {},\n"
              "\t\"searchPaths\" : []\n"
              "}\n");

    // Everything goes through until the package's file is asked for.
    const std::string file = "/assets-setup/windows/a.txt";
    ASSERT_TRUE(runUntil([&] {
        // Either method may ask for the file first, so either counts.
        if (server.countRequests("HEAD", file) + server.countRequests("GET", file) > 0)
            return true;
        if (server.heldCount() > 0)
            server.releaseHeld();
        return false;
    }));
    // One more frame lets the screen's tick show the state it now finds.
    frame();
    EXPECT_EQ(screen->statusLabel()->getString(), "Первоначальная установка");

    server.setHold(false);
    ASSERT_TRUE(runUntil([&] { return mainScreenRuns(); }));
    EXPECT_EQ(readFile(root + "a.txt"), "alpha");
    // The installed manifest stays after the restart, unharmed and without a
    // failure shown, and the second check finds it current.
    EXPECT_EQ(versionOf(root + "project.manifest"), "1");
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Ошибка обновления"), 0)
        << ::testing::PrintToString(statuses);
    // Every status the screen showed reads as given in Russian, the
    // language the texts fall back to; those of the installation show in
    // their order. "Распаковка данных" is not among them: the screen shows
    // the state it finds at its tick, and with nothing to unpack the worker
    // may end the unpacking before the next one.
    const std::vector<std::string> russian = {
        "title_status_none", "Проверка обновления", "Подключение", "Скачивание версии", "Версия загружена",
        "Скачивание информации версии", "Информация версии загружена", "Требуется обновление",
        "Скачивание обновления", "Распаковка данных", "Обновление ОК", "Первоначальная установка"};
    for (const std::string& status : statuses)
        EXPECT_NE(std::find(russian.begin(), russian.end(), status), russian.end()) << status;
    // Each search starts from the last match, so the three statuses must appear in this order:
    // first check, install, second check.
    auto next = statuses.begin();
    for (const char* status : {"Скачивание информации версии", "Первоначальная установка", "Скачивание информации версии"}) {
        next = std::find(next, statuses.end(), status);
        EXPECT_NE(next, statuses.end()) << status << " " << ::testing::PrintToString(statuses);
    }
    // One manifest fetch per check; the package file is fetched only once.
    EXPECT_EQ(server.countRequests("GET", "/assets-setup/windows/project.manifest"), 2u);
    EXPECT_EQ(server.countRequests("GET", file), 1u);
}

TEST_F(UpdateScreenGL, RepairWipesTheUpdateRootSettingsAndDataBeforeTheFirstTick)
{
    struct Case {
        std::vector<std::string> arguments;
        bool wipes;
    };
    // Only a second argument of exactly "repair" wipes; a folder of that name in the program's
    // path or a dashed form does not.
    const Case cases[] = {
        {{"korvant", "repair"}, true},
        {{"/opt/repair/korvant"}, false},
        {{"korvant", "--repair"}, false},
    };
    for (const Case& c : cases) {
        const std::string name = ::testing::PrintToString(c.arguments);
        // Each case writes the files again, since a wiping case removes them.
        working.write("data/game/project.manifest", "{}");
        working.write("data/game/textures/a.png", "a");
        working.write("data/UserDefault.xml", "<userDefaultRoot/>");
        working.write("data/Data/cache.bin", "c");
        working.write("data/keep.txt", "k");
        setArguments(c.arguments);

        // The wipe must already be done when create returns, before any tick.
        UpdateScreen* screen = UpdateScreen::create();
        ASSERT_NE(screen, nullptr) << name;
        EXPECT_EQ(std::filesystem::exists(root), !c.wipes) << name;
        EXPECT_EQ(std::filesystem::exists(writable + "UserDefault.xml"), !c.wipes) << name;
        EXPECT_EQ(std::filesystem::exists(writable + "Data"), !c.wipes) << name;
        // Only the update root, the settings file and Data are removed from the writable folder.
        EXPECT_TRUE(std::filesystem::exists(writable + "keep.txt")) << name;
        // No manager exists until the first tick.
        EXPECT_EQ(screen->assetsManager(), nullptr) << name;
    }
}

TEST_F(UpdateScreenGL, FiveFailedUpdatesRetryFourTimesSilentlyAndTheCountOutlivesARetryFromTheMenu)
{
    install(published("1"));
    FixtureManifest v2 = published("2");
    v2.assets["missing.txt"] = {"never served"};
    publish(v2);
    engine::testing::HttpTestServer::Behaviour notFound;
    notFound.status = 404;
    // The asset is listed but answers 404, so every try of version 2 fails on it.
    server.setBehaviour("/assets-setup/windows/missing.txt", notFound);
    server.setHold(true);
    auto releaseHeld = [&] {
        if (server.heldCount() > 0)
            server.releaseHeld();
    };

    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    // Held answers keep every failure apart: the retry after the second
    // one waits at the server.
    ASSERT_TRUE(runUntil([&] {
        // Stopping at two failures leaves the third try waiting at the server, where a held answer
        // keeps it.
        if (UpdateFailureCount >= 2)
            return true;
        releaseHeld();
        return false;
    }));
    ASSERT_EQ(UpdateFailureCount, 2);
    EXPECT_EQ(screen->errorLabel()->getString().rfind("missing.txt : ", 0), 0u) << screen->errorLabel()->getString();
    // Kept to show that events under the dropped manager's name no longer reach the screen.
    const std::string droppedEvents = screen->assetsManager()->getEventName();

    engine::MenuItemLabel* retry = menuItem(screen, "Повторить попытку обновления");
    ASSERT_NE(retry, nullptr);
    click(retry);
    // Retrying from the menu drops the manager at once; a new one comes with the next tick.
    EXPECT_EQ(screen->assetsManager(), nullptr);
    // The dropped manager's events reach the screen no more, whichever
    // manager comes to bear its name.
    dispatch(droppedEvents, Code::UPDATE_FAILED);
    // The count is unchanged, so the screen did not hear the old name.
    EXPECT_EQ(UpdateFailureCount, 2);

    frame();
    ASSERT_NE(screen->assetsManager(), nullptr);
    int failures = 0;
    // Counts failures reported by the new manager alongside the screen's own listener.
    auto* counter = engine::EventListenerCustom::create(screen->assetsManager()->getEventName(),
                                                        [&](engine::EventCustom* event) {
                                                            auto* update = static_cast<EventAssetsManagerEx*>(event);
                                                            failures += update->getEventCode() == Code::UPDATE_FAILED;
                                                        });
    fixture.director()->getEventDispatcher()->addEventListenerWithFixedPriority(counter, 2);
    // Runs until the error label shows the text for a given-up update.
    ASSERT_TRUE(runUntil([&] {
        if (screen->errorLabel()->getString() == "обновление прервано")
            return true;
        releaseHeld();
        return false;
    }));
    // Three more failures make five in all (two before the menu retry and three after). The count
    // then returns to zero once the screen gives up.
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(UpdateFailureCount, 0);
    EXPECT_EQ(screen->statusLabel()->getString(), "Ошибка обновления");
    // No failed try leaves the missing asset in the update root.
    EXPECT_FALSE(std::filesystem::exists(root + "missing.txt"));
    fixture.director()->getEventDispatcher()->removeEventListener(counter);
}

TEST_F(UpdateScreenGL, ProgressNamesItsFileAndErrorsNameTheirAsset)
{
    install(published("1"));
    publish(published("2"));
    server.setHold(true);
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    frame();
    // One frame after start a manager exists, and its event name is what the hand-made events use.
    ASSERT_NE(screen->assetsManager(), nullptr);
    const std::string events = screen->assetsManager()->getEventName();

    struct Case {
        const char* assetId;
        float percent;
        const char* text;
    };
    // "@manifest" and "@version" prefix their file's name; other assets show only the percentage
    // to two places. 0.125 shows as 0.12.
    const Case cases[] = {
        {"@manifest", 37.5f, "Manifest file: 37.50%"},
        {"@version", 5.0f, "Version file: 5.00%"},
        {"a.txt", 100.0f, "100.00%"},
        {"", 0.125f, "0.12%"},
    };
    for (const Case& c : cases) {
        dispatch(events, Code::UPDATE_PROGRESSION, c.percent, c.assetId);
        EXPECT_EQ(screen->progressLabel()->getString(), c.text) << c.assetId;
    }

    dispatch(events, Code::ERROR_UPDATING, 0, "textures/a.png", "Could not resolve host");
    // An asset error reads "asset : message" in both the error label and the newest floating
    // label.
    EXPECT_EQ(screen->errorLabel()->getString(), "textures/a.png : Could not resolve host");
    EXPECT_EQ(screen->floatingLabels().front()->getString(), "textures/a.png : Could not resolve host");
    EXPECT_EQ(screen->statusLabel()->getString(), "Ошибка обновления");

    // A later error replaces the menu; "%" in a message is text.
    engine::Menu* first = screen->errorMenu();
    ASSERT_NE(first, nullptr);
    // The message carries a "%s" that must be shown as it stands.
    dispatch(events, Code::ERROR_DECOMPRESS, 0, {}, "Unable to decompress file 100%s.zip");
    EXPECT_EQ(screen->errorLabel()->getString(), "Unable to decompress file 100%s.zip");
    ASSERT_NE(screen->errorMenu(), nullptr);
    EXPECT_EQ(itemTexts(screen->errorMenu()).size(), 4u);
    size_t menus = 0;
    // Exactly one menu remains among the screen's children, so the earlier one was removed, not
    // left behind.
    for (engine::Node* child : screen->getChildren())
        menus += dynamic_cast<engine::Menu*>(child) != nullptr;
    EXPECT_EQ(menus, 1u);
}

TEST_F(UpdateScreenGL, APublishedSearchPathOutsideTheRootEndsInTheErrorMenuWithTheInstalledVersion)
{
    install(published("1"));
    FixtureManifest v2 = published("2");
    v2.assets["a.txt"] = {"alpha"};
    // A search path that climbs far above the update root must not be accepted.
    v2.searchPaths = {"../../../../.."};
    publish(v2);
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    // Waits for either outcome, so reaching the main screen fails the test at once instead of at
    // the deadline.
    ASSERT_TRUE(runUntil([&] { return screen->errorLabel()->getString() == "обновление прервано" || mainScreenRuns(); }));
    EXPECT_FALSE(mainScreenRuns());
    EXPECT_EQ(versionOf(root + "project.manifest"), "1");
    const std::vector<std::string>& paths = engine::FileUtils::getInstance()->getSearchPaths();
    // None of the published search paths reached FileUtils.
    EXPECT_TRUE(std::none_of(paths.begin(), paths.end(), [](const std::string& path) {
        return path.find("..") != std::string::npos;
    })) << ::testing::PrintToString(paths);
}

TEST_F(UpdateScreenGL, AnErrorShowsBelowTheLastPercentageAndInsideTheWindow)
{
    install(published("1"));
    server.setHold(true);
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    frame();
    ASSERT_NE(screen->assetsManager(), nullptr);
    const std::string events = screen->assetsManager()->getEventName();

    // The 100% progress comes first, so the error must be laid out below an existing line.
    dispatch(events, Code::UPDATE_PROGRESSION, 100.0f, "pack.zip");
    dispatch(events, Code::ERROR_DECOMPRESS, 0, {},
             "Unable to decompress file " + root + "a/rather/long/folder/of/the/update/pack.zip");
    // One frame to lay out the labels before their boxes are read.
    frame();
    const auto left = [](const engine::Rect& box) { return box.origin.x; };
    const auto right = [](const engine::Rect& box) { return box.origin.x + box.size.width; };
    // Checks only the horizontal extent; the long path must wrap or shrink to fit 320 points.
    const auto inside = [&](const engine::Rect& box) { return left(box) >= 0.0f && right(box) <= kUpdateWidth; };
    const engine::Rect progress = screen->progressLabel()->getBoundingBox();
    const engine::Rect error = screen->errorLabel()->getBoundingBox();
    ASSERT_FALSE(screen->floatingLabels().empty());
    const engine::Rect floating = screen->floatingLabels().front()->getBoundingBox();
    EXPECT_EQ(screen->progressLabel()->getString(), "100.00%");
    // y grows upward, so the error's top must be at or below the progress label's bottom.
    EXPECT_LE(error.origin.y + error.size.height, progress.origin.y);
    EXPECT_TRUE(inside(progress));
    EXPECT_TRUE(inside(error)) << left(error) << " " << right(error);
    EXPECT_TRUE(inside(floating)) << left(floating) << " " << right(floating);
    // The error's text is drawn where its box is: red in its middle row.
    const std::vector<uint8_t> frameBuffer = fixture.drawFrame();
    // The pixel row through the middle of the error's box, in framebuffer rows.
    const int row = static_cast<int>(error.origin.y + error.size.height / 2.0f);
    int red = 0;
    for (int x = 0; x < kUpdateWidth; ++x) {
        const std::vector<uint8_t> pixel = fixture.pixelAt(frameBuffer, x, row);
        // Counts strongly red pixels, which the error text must produce.
        red += pixel[0] > 150 && pixel[1] < 130 && pixel[2] < 130;
    }
    EXPECT_GT(red, 0);
}

TEST_F(UpdateScreenGL, FloatingLabelsRiseAPointEachHundredthAndFadeOutAtTheCentreLine)
{
    install(published("1"));
    server.setHold(true);
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    // The first tick shows the manager's first state.
    screen->update(0.0f);
    ASSERT_EQ(screen->floatingLabels().size(), 1u);
    engine::Label* state = screen->floatingLabels().front();
    // Looked at after it has gone.
    state->retain();
    EXPECT_EQ(state->getString(), "Скачивание информации версии");
    // The first label sits 30 points in from the right edge (290 of 320), at the bottom.
    EXPECT_FLOAT_EQ(state->getPositionX(), kUpdateWidth - 30.0f);
    EXPECT_FLOAT_EQ(state->getPositionY(), 0.0f);

    // A newer label pushes the older one up by its own height.
    screen->addFloatingLabel("newer", engine::Color4B(255, 255, 255, 255));
    engine::Label* newer = screen->floatingLabels().front();
    ASSERT_NE(newer, state);
    const float newerHeight = newer->getContentSize().height;
    ASSERT_GT(newerHeight, 0.0f);
    EXPECT_FLOAT_EQ(state->getPositionY(), newerHeight);

    screen->update(0.035f);
    // One point per 0.01 s: 0.035 s gives three points, with 0.005 s kept over.
    EXPECT_FLOAT_EQ(newer->getPositionY(), 3.0f);
    EXPECT_FLOAT_EQ(state->getPositionY(), newerHeight + 3.0f);
    EXPECT_NEAR(FloatingLabelClock, 0.005f, 1e-6f);
    const float centreLine = kUpdateHeight / 2.0f;
    // The opacity falls linearly from 255 at the bottom to 0 at the centre line (120). At 3 points
    // it is (120 - 3) * 255 / 120 = 248.625, cut to 248.
    EXPECT_EQ(newer->getOpacity(), static_cast<uint8_t>(static_cast<int>((centreLine - 3.0f) * 255.0f / centreLine)));
    // The kept 0.005 s counts towards the next step.
    screen->update(0.006f);
    // 0.005 + 0.006 = 0.011 s gives one more point, so 4.
    EXPECT_FLOAT_EQ(newer->getPositionY(), 4.0f);

    // Past the centre line a label goes.
    state->setPositionY(centreLine - 0.5f);
    screen->update(0.01f);
    EXPECT_EQ(screen->floatingLabels().size(), 1u);
    // A label past the centre line leaves both the screen and the list.
    EXPECT_EQ(state->getParent(), nullptr);
    EXPECT_EQ(screen->floatingLabels().front(), newer);
    // Balances the retain taken above.
    state->release();
}

TEST_F(UpdateScreenGL, AnInstalledManifestThatDoesNotLoadStartsTheGameAtOnce)
{
    working.write("data/game/project.manifest", "{ not a manifest");
    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    frame();
    // An installed manifest that does not load starts the game on the first tick, with no update
    // tried.
    EXPECT_TRUE(mainScreenRuns());
    EXPECT_EQ(statuses, (std::vector<std::string>{"title_status_none"}));
    EXPECT_TRUE(screen->floatingLabels().empty());
    // No request is made at all.
    EXPECT_EQ(server.requests().size(), 0u);
}

// The player asks for "Повторить попытку обновления" while a silent retry's
// commit still runs: the new manager touches nothing and says that another
// update runs, in the log too. Once the commit ends, the update root holds
// version 2 whole, and the next try finds it current and starts the game.
TEST_F(UpdateScreenGL, ATryAgainWhileAnEarlierTrysCommitRunsChangesNothingAndSaysSo)
{
    FixtureManifest v1 = published("1");
    v1.assets["keep.txt"] = {"kept"};
    v1.assets["old.txt"] = {"dropped by 2"};
    install(v1);
    working.write("data/game/keep.txt", "kept");
    working.write("data/game/old.txt", "dropped by 2");
    FixtureManifest v2 = published("2");
    v2.assets["keep.txt"] = {"kept"};
    v2.assets["a.txt"] = {"alpha"};
    publish(v2);
    // The first fetch fails its digest; the silent retry gets the file.
    server.setFile("/assets-setup/windows/a.txt", "wrong bytes");
    server.setHold(true);

    struct HeldCommit {
        std::atomic<bool> reached{false};
        std::atomic<bool> goOn{false};
        HeldCommit()
        {
            // Blocks the commit's worker at its first "record" step until goOn is set, so the
            // retry's commit can be caught while it runs.
            engine::extension::UpdateStaging::setStepHook([this](const std::string& step) {
                if (step != "record" || reached)
                    return;
                reached = true;
                while (!goOn)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
        ~HeldCommit()
        {
            // Lets a still-blocked worker go before the hook is removed, so no thread stays stuck
            // after the test.
            goOn = true;
            engine::extension::UpdateStaging::setStepHook(nullptr);
        }
    } commit;

    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntil([&] {
        if (UpdateFailureCount >= 1)
            return true;
        if (server.heldCount() > 0)
            server.releaseHeld();
        return false;
    }));
    EXPECT_EQ(screen->errorLabel()->getString().rfind("a.txt : ", 0), 0u) << screen->errorLabel()->getString();
    // The right bytes now, so the silent retry downloads fully and reaches its commit.
    server.setFile("/assets-setup/windows/a.txt", "alpha");
    server.setHold(false);
    ASSERT_TRUE(runUntil([&] { return commit.reached.load(); }));

    const std::string busy = "@manifest : Another copy of the game, or an earlier try of this update, is updating "
                             "the game's files; try again once it has finished";
    engine::testing::LogCapture log;
    engine::MenuItemLabel* retry = menuItem(screen, "Повторить попытку обновления");
    ASSERT_NE(retry, nullptr);
    // Retrying from the menu while the commit holds the update root.
    click(retry);
    frame();
    ASSERT_NE(screen->assetsManager(), nullptr);
    EXPECT_EQ(screen->errorLabel()->getString(), busy);
    // The busy message is logged exactly once, not once per frame.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [&](const std::string& line) { return line.find(busy) != std::string::npos; }),
              1)
        << ::testing::PrintToString(log.lines());
    // Neither the removal of old.txt nor the new a.txt has happened while the commit waits.
    EXPECT_EQ(readFile(root + "old.txt"), "dropped by 2");
    EXPECT_FALSE(std::filesystem::exists(root + "a.txt"));

    commit.goOn = true;
    // Until the earlier try has let go of the update root, its commit done.
    ASSERT_TRUE(runUntil([&] {
        // The probe can take the lock only after the earlier try has let go, which happens once
        // its commit has finished.
        engine::FolderLock probe(root);
        return probe.tryLock() == engine::FolderLock::Result::Taken;
    }));
    // The committed update is whole: no staging folder is left, the version is 2, the new file is
    // in, the kept file is intact and the dropped one is gone.
    EXPECT_FALSE(std::filesystem::exists(root + AssetsManagerEx::STAGING_FOLDERNAME));
    EXPECT_EQ(versionOf(root + "project.manifest"), "2");
    EXPECT_EQ(readFile(root + "a.txt"), "alpha");
    EXPECT_EQ(readFile(root + "keep.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(root + "old.txt"));

    retry = menuItem(screen, "Повторить попытку обновления");
    ASSERT_NE(retry, nullptr);
    click(retry);
    // The next try finds version 2 current and starts the game.
    ASSERT_TRUE(runUntil([&] { return mainScreenRuns(); }));
    EXPECT_EQ(versionOf(root + "project.manifest"), "2");
}

// Another copy of the game holds the update root (it installs the game
// anew): this one's "repair" and full installation leave the folder alone,
// no built-in manifest is written over the other's work, and the screen
// says that another copy updates rather than start the game without its
// files. Once the other copy is done, a try again installs.
TEST_F(UpdateScreenGL, WhileAnotherCopyHoldsTheUpdateRootNothingChangesItAndTheScreenSaysSo)
{
    FixtureManifest v1 = published("1");
    v1.assets["a.txt"] = {"alpha"};
    publish(v1);
    working.write("data/game/textures/a.png", "a");
    // Stands for another copy of the game holding the update root.
    auto other = std::make_unique<engine::FolderLock>(root);
    ASSERT_EQ(other->tryLock(), engine::FolderLock::Result::Taken);
    setArguments({"korvant", "repair"});

    UpdateScreen* screen = start();
    ASSERT_NE(screen, nullptr);
    // "repair" left the update root's files alone.
    EXPECT_EQ(readFile(root + "textures/a.png"), "a");
    frame();
    const std::string busy = "@manifest : Another copy of the game, or an earlier try of this update, is updating "
                             "the game's files; try again once it has finished";
    EXPECT_EQ(screen->errorLabel()->getString(), busy);
    EXPECT_FALSE(mainScreenRuns());
    // No built-in manifest was written while the other copy holds the root.
    EXPECT_FALSE(std::filesystem::exists(root + "project.manifest"));

    engine::MenuItemLabel* setup = menuItem(screen, "Начать полную установку");
    ASSERT_NE(setup, nullptr);
    // A full installation is refused too; it touches no file and sends no request.
    click(setup);
    frame();
    EXPECT_EQ(readFile(root + "textures/a.png"), "a");
    EXPECT_EQ(screen->errorLabel()->getString(), busy);
    EXPECT_TRUE(server.requests().empty());

    // Destroying the lock object stands for the other copy finishing.
    other.reset();
    engine::MenuItemLabel* retry = menuItem(screen, "Повторить попытку обновления");
    ASSERT_NE(retry, nullptr);
    click(retry);
    ASSERT_TRUE(runUntil([&] { return mainScreenRuns(); }));
    EXPECT_EQ(readFile(root + "a.txt"), "alpha");
    // With the root free, retrying installs the published version 1.
    EXPECT_EQ(versionOf(root + "project.manifest"), "1");
}
