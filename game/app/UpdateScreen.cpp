/*
 * Drives the update that runs at start-up. A layer shows a background with status, progress and
 * error lines, creates an assets manager for the update root on its first frame and reacts to the
 * manager's events. Each frame it polls the manager's state, and each new state appears as the
 * status line and as a rising floating label. A finished or up-to-date update first tries the
 * executable's self-update and otherwise replaces the scene with the main screen. Errors bring up
 * a menu to start the game, retry, quit or wipe the update root; dropping the manager makes the
 * next frame build a new one.
 */
#include "game/app/UpdateScreen.h"

#include "game/app/AppDelegate.h"
#include "game/client/QuitApplication.h"
#include "game/app/MainScreen.h"
#include "game/base/Md5.h"
#include "game/base/ProcessArguments.h"
#include "game/app/SelfUpdateExecutable.h"
#include "game/app/SettingsFileNames.h"
#include "game/base/StartupValues.h"
#include "game/base/StringHelpers.h"
#include "game/app/UpdateBackgroundImage.h"

#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItemLabel.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/extensions/AssetArchive.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventAssetsManagerEx.h"
#include "engine/extensions/EventListenerAssetsManagerEx.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <iterator>
#include <map>

using engine::extension::AssetsManagerEx;
using engine::extension::EventAssetsManagerEx;
using engine::extension::EventListenerAssetsManagerEx;

// Holds frame time not yet spent on floating-label steps; as a global it carries over to a later
// update screen.
float FloatingLabelClock = 0.0f;
// Counts UPDATE_FAILED events across retries and screens; it is reset only when the screen gives
// up and shows the error menu.
int32_t UpdateFailureCount = 0;
std::string UpdateServerAddress = "https://update.korvant.example";

namespace {

using Code = EventAssetsManagerEx::EventCode;
using TextTable = std::map<std::string, std::string>;

const engine::Color4B kWhite(255, 255, 255, 255);
const engine::Color4B kGreen(100, 200, 100, 255);
const engine::Color4B kRed(200, 100, 100, 255);

const char* const kStatusFont = "Tahoma";
constexpr float kStatusFontSize = 24.0f;
constexpr float kFloatingFontSize = 36.0f;
const char* const kMenuFont = "Arial";
constexpr float kMenuFontSize = 30.0f;
constexpr float kStatusLift = 10.0f;
constexpr float kFloatingMargin = 30.0f;
constexpr int kFloatingZOrder = 100;
constexpr float kMenuPadding = 5.0f;

// The floating labels rise one point per step.
constexpr float kFloatingStep = 0.01f;
// The fifth UPDATE_FAILED in a row gives up.
constexpr int32_t kFailuresBeforeGivingUp = 5;

const char* const kBackgroundKey = "/background_jpg";
const char* const kPackageFolder = "/assets-setup/windows/";
const char* const kRepairArgument = "repair";
const char* const kUserDataFolder = "Data";
// A local manifest with this version counts as an installation that is not updated yet, so a
// finished update checks again as a setup run does.
const char* const kLastVersionWord = "setup";

const std::map<std::string, TextTable>& updateTextTable()
{
    // Keyed by language code, then by text key; GetUpdateText falls back to the "ru" table for a
    // language not listed here.
    static const std::map<std::string, TextTable> s_table = {
        {"ru",
         {
             {"status_unchecked", "Проверка обновления"},
             {"status_predownload_version", "Подключение"},
             {"status_downloading_version", "Скачивание версии"},
             {"status_version_loaded", "Версия загружена"},
             {"status_predownload_manifest", "Подключение"},
             {"status_downloading_manifest", "Скачивание информации версии"},
             {"status_manifest_loaded", "Информация версии загружена"},
             {"status_need_update", "Требуется обновление"},
             {"status_updating", "Скачивание обновления"},
             {"status_unzipping", "Распаковка данных"},
             {"status_up_to_date", "Обновление ОК"},
             {"status_fail_to_update", "Ошибка обновления"},
             {"status_setup", "Первоначальная установка"},
             {"error_no_local_manifest", "неверная версия"},
             {"error_download_manifest", "файл версии не скачан"},
             {"error_parse_manifest", "файл версии не корректен"},
             {"update_failed", "обновление прервано"},
             {"menu_error_launch", "Запустить без обновления"},
             {"menu_error_reupdate", "Повторить попытку обновления"},
             {"menu_error_close", "Закрыть игру"},
             {"menu_error_setup", "Начать полную установку"},
             {"", ""},
         }},
        {"en",
         {
             {"status_unchecked", "Checking for updates"},
             {"status_predownload_version", "Connecting"},
             {"status_downloading_version", "Downloading the version"},
             {"status_version_loaded", "Version downloaded"},
             {"status_predownload_manifest", "Connecting"},
             {"status_downloading_manifest", "Downloading the version information"},
             {"status_manifest_loaded", "Version information downloaded"},
             {"status_need_update", "Update required"},
             {"status_updating", "Downloading the update"},
             {"status_unzipping", "Unpacking data"},
             {"status_up_to_date", "Update OK"},
             {"status_fail_to_update", "Update failed"},
             {"status_setup", "First installation"},
             {"error_no_local_manifest", "wrong version"},
             {"error_download_manifest", "version file not downloaded"},
             {"error_parse_manifest", "version file is not valid"},
             {"update_failed", "update interrupted"},
             {"menu_error_launch", "Start without updating"},
             {"menu_error_reupdate", "Try the update again"},
             {"menu_error_close", "Quit the game"},
             {"menu_error_setup", "Start a full installation"},
             {"", ""},
         }},
    };
    return s_table;
}

struct StateText {
    const char* key;
    engine::Color4B colour;
};

// The text of each manager state; UPDATING depends on the run.
const StateText kStateTexts[] = {
    {"status_unchecked", kWhite},
    {"status_predownload_version", kWhite},
    {"status_downloading_version", kWhite},
    {"status_version_loaded", kWhite},
    {"status_predownload_manifest", kWhite},
    {"status_downloading_manifest", kWhite},
    {"status_manifest_loaded", kWhite},
    {"status_need_update", kWhite},
    {"status_updating", kWhite},
    {"status_unzipping", kWhite},
    {"status_up_to_date", kGreen},
    {"status_fail_to_update", kWhite},
};

engine::Rect visibleRect()
{
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->getVisibleRect() : engine::Rect();
}

engine::Vec2 centreOf(const engine::Rect& rect)
{
    return engine::Vec2(rect.origin.x + rect.size.width / 2.0f, rect.origin.y + rect.size.height / 2.0f);
}

// A text wider than the window (an archive's full path) is drawn smaller
// rather than past the window's edges.
void fitToWidth(engine::Label* label, float width)
{
    const float textWidth = label->getContentSize().width;
    // A 2000-point text in a 1860-point width gets scale 0.93; text of zero width keeps scale 1.
    label->setScale(textWidth > width && textWidth > 0.0f ? width / textWidth : 1.0f);
}

// Names its host in one place; no version, so the remote manifest decides
// everything, and no version file, so the check goes to it at once.
std::string builtInManifest()
{
    // The package folder is the server address plus the platform's package path, and the remote
    // manifest is the manifest file inside that folder.
    const std::string package = UpdateServerAddress + kPackageFolder;
    return "{\n"
           "\t\"packageUrl\" : \"" + package + "\",\n"
           "\t\"remoteManifestUrl\" : \"" + package + AssetsManagerEx::MANIFEST_FILENAME + "\",\n"
           "\t\"version\" : \"\",\n"
           "\t\"engineVersion\" : \"3.8\",\n"
           "\t\"assets\" : {},\n"
           "\t\"searchPaths\" : []\n"
           "}\n";
}

// What the manager compares with each arrived file's "md5".
std::string fileMd5(const std::string& path)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A missing file gives an empty digest instead of a read of nothing.
    if (!files->isFileExist(path))
        return {};
    const engine::Data data = files->getDataFromFile(path);
    return Md5HexString(data.getBytes(), static_cast<size_t>(data.getSize()));
}

} // namespace

std::string GetUpdateRoot()
{
    const std::vector<std::string>& paths = engine::FileUtils::getInstance()->getSearchPaths();
    // The last search path is taken as the update root; with no search paths the root is empty and
    // the file names are used as they stand.
    return paths.empty() ? std::string() : paths.back();
}

std::string GetUpdateText(const std::string& key)
{
    // The table of the application's language, chosen at the first text and
    // again only when the language differs from the one it was chosen for:
    // an application made anew in the process may speak another.
    static std::string s_language;
    static const TextTable* s_texts = nullptr;
    engine::Application* application = engine::Application::getInstance();
    const char* code = application ? application->getCurrentLanguageCode() : nullptr;
    const std::string language = code ? code : "";
    if (!s_texts || language != s_language) {
        const std::map<std::string, TextTable>& table = updateTextTable();
        const auto found = code ? table.find(code) : table.end();
        // A missing or unlisted language code selects the "ru" table; a key absent from the chosen
        // table is returned as the key itself.
        s_texts = found != table.end() ? &found->second : &table.at("ru");
        s_language = language;
    }
    const auto text = s_texts->find(key);
    return text != s_texts->end() ? text->second : key;
}

UpdateScreen* UpdateScreen::create()
{
    // A failed init deletes the screen directly, since it has not been autoreleased yet; on
    // success the caller gets an autoreleased screen.
    auto* screen = new UpdateScreen;
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

UpdateScreen::~UpdateScreen()
{
    // Removes the listener from the dispatcher, so that no callback into this screen stays
    // registered, and releases the manager.
    dropManager();
}

bool UpdateScreen::init()
{
    if (!Layer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    setContentSize(director->getWinSize());

    // The frame loop needs no finer system timer: it sleeps in 1 ms steps.
    LaunchTime = MillisecondTimer();

    const engine::Rect visible = visibleRect();
    const engine::Vec2 centre = centreOf(visible);

    engine::Image* image = new engine::Image();
    const std::span<const unsigned char> background = UpdateBackgroundImage();
    // The image is released either way; if decoding fails, the screen simply has no background.
    if (image->initWithImageData(background.data(), static_cast<ssize_t>(background.size())) && image->getWidth() > 0
        && image->getHeight() > 0) {
        // The larger ratio makes the image cover the whole visible area and crops the other side:
        // a 1280 x 1024 area gives max(0.667, 0.948) = 0.948.
        const float scale = std::max(visible.size.width / static_cast<float>(image->getWidth()),
                                     visible.size.height / static_cast<float>(image->getHeight()));
        engine::Texture2D* texture = director->getTextureCache()->addImage(image, kBackgroundKey, false);
        if (engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr) {
            sprite->setScale(scale);
            addChild(sprite);
            sprite->setPosition(centre);
        }
    }
    image->release();

    _statusLabel = engine::Label::createWithSystemFont(GetUpdateText("title_status_none"), kStatusFont,
                                                       kStatusFontSize, engine::Size::ZERO,
                                                       engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    _progressLabel = engine::Label::createWithSystemFont("", kStatusFont, kStatusFontSize, engine::Size::ZERO,
                                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    _errorLabel = engine::Label::createWithSystemFont("", kStatusFont, kStatusFontSize, engine::Size::ZERO,
                                                      engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    if (!_statusLabel || !_progressLabel || !_errorLabel)
        return false;
    _statusLabel->setPosition(engine::Vec2(centre.x, centre.y + kStatusLift));
    addChild(_statusLabel);
    // The lines are stacked by the status label's height, so the progress line sits one line below
    // the status line.
    const float lineHeight = _statusLabel->getContentSize().height;
    const engine::Vec2 below(centre.x, centre.y + kStatusLift - lineHeight);
    _progressLabel->setPosition(below);
    addChild(_progressLabel);
    // A line lower still, so that the last percentage stays readable.
    _errorLabel->setPosition(engine::Vec2(below.x, below.y - lineHeight));
    _errorLabel->setTextColor(kRed);
    addChild(_errorLabel);

    // A whole argument only: a folder named so in the program's path is not
    // a request to wipe the player's data.
    if (HasProcessArgument(kRepairArgument)) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string root = GetUpdateRoot();
        const std::string writable = files->getWritablePath();
        // Not while another copy of the game updates there; the first
        // tick's manager then says so.
        if (!removeUpdateRoot())
            engine::log("Update screen: another update runs in %s; it is not repaired\n", root.c_str());
        // A repair also deletes the settings file and the user data folder, even when the update
        // root could not be removed.
        files->removeFile(writable + kUserDefaultFileName);
        files->removeDirectory(writable + kUserDataFolder);
    }

    scheduleUpdate();
    return true;
}

void UpdateScreen::update(float delta)
{
    // The manager is missing on the first tick and again after dropManager; making a fresh one
    // here is how a retry or a setup restart begins.
    if (!_assetsManager)
        createManager();

    moveFloatingLabels(delta);

    if (!_assetsManager)
        return;
    const auto state = static_cast<int32_t>(_assetsManager->getState());
    // Only a change of state adds a label. _lastState is not reset when the manager is dropped, so
    // a new manager that starts in the old one's state adds nothing.
    if (state == _lastState)
        return;
    _lastState = state;
    if (state < 0 || static_cast<size_t>(state) >= std::size(kStateTexts))
        return;
    const StateText& shown = kStateTexts[state];
    // While a setup run downloads, the UPDATING state is shown as the first installation instead.
    const bool setupUpdating = state == static_cast<int32_t>(AssetsManagerEx::State::UPDATING) && _setupRun;
    const std::string text = GetUpdateText(setupUpdating ? "status_setup" : shown.key);
    addFloatingLabel(text, shown.colour);
    _statusLabel->setString(text);
}

void UpdateScreen::createManager()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The installed files may have changed since the last look (a setup
    // wiped the root, an update installed a manifest).
    files->purgeCachedEntries();
    const std::string root = GetUpdateRoot();
    // When no manifest is found, nothing is installed yet, so this run installs everything from
    // the built-in manifest.
    _setupRun = !files->isFileExist(AssetsManagerEx::MANIFEST_FILENAME);
    if (_setupRun) {
        // Not over one that another copy of the game installed meanwhile;
        // while that one updates, the manager says so. Whole or not at all:
        // a start that finds half of it would take it for a broken
        // manifest and start the game without any files.
        engine::FolderLock lock(root);
        const std::string installed = root + AssetsManagerEx::MANIFEST_FILENAME;
        // The built-in manifest is written only while the folder lock is held and only if no
        // manifest appeared meanwhile; otherwise the manager reads whatever is there.
        if (lock.tryLock() == engine::FolderLock::Result::Taken && !files->isFileExist(installed))
            files->writeStringToFileDurably(builtInManifest(), installed);
    }
    _assetsManager = AssetsManagerEx::create(AssetsManagerEx::MANIFEST_FILENAME, root);
    // Retained because the manager outlives this frame; dropManager releases it.
    _assetsManager->retain();
    // Files that arrive are checked with fileMd5 against the manifest's digests.
    _assetsManager->setFileDigest(fileMd5);
    startUpdate();
}

void UpdateScreen::dropManager()
{
    if (_assetsListener) {
        if (engine::Director* director = engine::Director::getInstanceIfExists())
            director->getEventDispatcher()->removeEventListener(_assetsListener);
        _assetsListener->release();
        _assetsListener = nullptr;
    }
    if (_assetsManager) {
        _assetsManager->release();
        _assetsManager = nullptr;
    }
}

void UpdateScreen::startUpdate()
{
    // A folder that another copy of the game updates or installs may have
    // no manifest for now: its update says so rather than the game starting
    // without it.
    if (!_assetsManager->getLocalManifest()->isLoaded() && !_assetsManager->isLockedOut()) {
        runMainScreen();
        return;
    }
    _assetsListener = EventListenerAssetsManagerEx::create(
        _assetsManager, [this](EventAssetsManagerEx* event) { onUpdateEvent(event); });
    _assetsListener->retain();
    // A listener with a fixed priority is not bound to a node, so it stays registered until it is
    // removed explicitly.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_assetsListener, 1);
    _assetsManager->update();
}

void UpdateScreen::onUpdateEvent(EventAssetsManagerEx* event)
{
    switch (event->getEventCode()) {
    case Code::ERROR_NO_LOCAL_MANIFEST:
        showErrorMenu(GetUpdateText("error_no_local_manifest"));
        break;
    case Code::ERROR_DOWNLOAD_MANIFEST:
        showErrorMenu(GetUpdateText("error_download_manifest"));
        break;
    case Code::ERROR_PARSE_MANIFEST:
        showErrorMenu(GetUpdateText("error_parse_manifest"));
        break;
    case Code::ALREADY_UP_TO_DATE:
        // An up-to-date installation still checks the executable, and the game starts only when no
        // self-update has begun.
        if (!SelfUpdateExecutable())
            runMainScreen();
        break;
    case Code::UPDATE_PROGRESSION: {
        const std::string& id = event->getAssetId();
        const double percent = event->getPercent();
        std::string text;
        // Downloads of the version and manifest files are labelled; any other asset shows only the
        // percentage, such as "45.20%".
        if (id == AssetsManagerEx::VERSION_ID)
            FormatString(text, "Version file: %.2f", percent);
        else if (id == AssetsManagerEx::MANIFEST_ID)
            FormatString(text, "Manifest file: %.2f", percent);
        else
            FormatString(text, "%.2f", percent);
        _progressLabel->setString(text + "%");
        break;
    }
    case Code::ERROR_UPDATING: {
        std::string text;
        FormatString(text, "%s : %s", event->getAssetId().c_str(), event->getMessage().c_str());
        showErrorMenu(text);
        break;
    }
    case Code::UPDATE_FINISHED:
        onUpdateFinished();
        break;
    case Code::UPDATE_FAILED:
        // Failures one to four retry the failed assets. The fifth resets the count and shows the
        // error menu, so a later retry gets five more tries.
        if (++UpdateFailureCount < kFailuresBeforeGivingUp) {
            if (_assetsManager)
                _assetsManager->downloadFailedAssets();
        } else {
            UpdateFailureCount = 0;
            showErrorMenu(GetUpdateText("update_failed"));
        }
        break;
    case Code::ERROR_DECOMPRESS:
        showErrorMenu(event->getMessage());
        break;
    default:
        break;
    }
}

void UpdateScreen::onUpdateFinished()
{
    const std::string& version = _assetsManager->getLocalManifest()->getVersion();
    // A normal update that has a real version is complete: version "1.2" goes on to the
    // self-update check, while an empty version or "setup" leads to another check.
    if (!_setupRun && !version.empty() && version != kLastVersionWord) {
        if (!SelfUpdateExecutable())
            runMainScreen();
        return;
    }
    // A setup run checks again with what it installed: the next tick makes
    // a new manager from the installed manifest.
    dropManager();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = GetUpdateRoot();
    // The manager has normally installed the new manifest already; renaming
    // a temporary one that is not there would take the installed one away.
    if (files->isFileExist(root + AssetsManagerEx::TEMP_MANIFEST_FILENAME)
        && !files->renameFile(root, AssetsManagerEx::TEMP_MANIFEST_FILENAME, AssetsManagerEx::MANIFEST_FILENAME))
        _statusLabel->setString(GetUpdateText("status_fail_to_update"));
}

void UpdateScreen::runMainScreen()
{
    // Once: a second main screen would make a second client.
    if (_mainScreenRequested)
        return;
    _mainScreenRequested = true;
    engine::Scene* scene = engine::Scene::create();
    // If the main screen cannot be made, an empty scene still replaces this one.
    if (MainScreen* screen = MainScreen::create())
        scene->addChild(screen);
    engine::Director::getInstance()->replaceScene(scene);
}

void UpdateScreen::moveFloatingLabels(float delta)
{
    FloatingLabelClock += delta;
    const float centreLine = centreOf(visibleRect()).y;
    // The labels move one point per 0.01 s step. At 60 frames a second (delta 0.0167), one step
    // runs each frame and 0.0067 carries over.
    while (FloatingLabelClock >= kFloatingStep) {
        for (auto it = _floatingLabels.begin(); it != _floatingLabels.end();) {
            engine::Label* label = *it;
            const float y = label->getPositionY() + 1.0f;
            label->setPositionY(y);
            // Opaque at the bottom, clear at the centre line.
            const int fade = centreLine > 0.0f ? static_cast<int>((centreLine - y) * 255.0f / centreLine) : 0;
            label->setOpacity(static_cast<uint8_t>(fade & 0xFF));
            // A label that rises above the centre line is removed from the layer and from the list
            // in the same pass.
            if (y > centreLine) {
                removeChild(label, true);
                it = _floatingLabels.erase(it);
            } else {
                ++it;
            }
        }
        FloatingLabelClock -= kFloatingStep;
    }
}

void UpdateScreen::addFloatingLabel(const std::string& text, const engine::Color4B& colour)
{
    engine::Label* label =
        engine::Label::createWithSystemFont(text, kStatusFont, kFloatingFontSize, engine::Size::ZERO,
                                            engine::TextHAlignment::RIGHT, engine::TextVAlignment::TOP);
    if (!label)
        return;
    const engine::Rect visible = visibleRect();
    // The label is anchored at its right middle and placed at the bottom right inside the margin,
    // so longer texts reach further left.
    label->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    label->setPosition(engine::Vec2(visible.origin.x + visible.size.width - kFloatingMargin, visible.origin.y));
    label->setTextColor(colour);
    fitToWidth(label, visible.size.width - 2.0f * kFloatingMargin);
    addChild(label, kFloatingZOrder);
    // The new label's scaled height pushes every older label up, so the newest label is always at
    // the bottom of the stack.
    const float height = label->getContentSize().height * label->getScaleY();
    for (engine::Label* older : _floatingLabels)
        older->setPositionY(older->getPositionY() + height);
    _floatingLabels.push_front(label);
}

void UpdateScreen::showErrorMenu(const std::string& text)
{
    engine::log("Update screen: %s\n", engine::extension::printablePath(text).c_str());
    addFloatingLabel(text, kRed);
    _errorLabel->setString(text);
    fitToWidth(_errorLabel, visibleRect().size.width - 2.0f * kFloatingMargin);
    _statusLabel->setString(GetUpdateText("status_fail_to_update"));

    // A second error replaces the old menu instead of stacking another one on it.
    if (_errorMenu) {
        removeChild(_errorMenu, true);
        _errorMenu = nullptr;
    }
    _errorMenu = engine::Menu::create();
    if (!_errorMenu)
        return;
    addMenuItem("menu_error_launch", [this](engine::Ref* sender) { onMenuLaunch(sender); });
    addMenuItem("menu_error_reupdate", [this](engine::Ref* sender) { onMenuReupdate(sender); });
    addMenuItem("menu_error_close", [this](engine::Ref* sender) { onMenuClose(sender); });
    addMenuItem("menu_error_setup", [this](engine::Ref* sender) { onMenuSetup(sender); });
    const engine::Vec2 centre = centreOf(visibleRect());
    // At half the centre's height, which is a quarter of the visible height when the area starts
    // at zero.
    _errorMenu->setPosition(engine::Vec2(centre.x, centre.y / 2.0f));
    _errorMenu->alignItemsVerticallyWithPadding(kMenuPadding);
    addChild(_errorMenu, 0);
}

void UpdateScreen::addMenuItem(const std::string& key, const engine::MenuItem::Callback& callback)
{
    engine::Label* label =
        engine::Label::createWithSystemFont(GetUpdateText(key), kMenuFont, kMenuFontSize, engine::Size::ZERO,
                                            engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (!label)
        return;
    auto* item = new engine::MenuItemLabel();
    // The item was made with one reference and not autoreleased yet, so releasing it frees it
    // after a failed init.
    if (!item->initWithLabel(label, callback)) {
        item->release();
        return;
    }
    item->autorelease();
    _errorMenu->addChild(item);
}

void UpdateScreen::onMenuLaunch(engine::Ref*)
{
    runMainScreen();
}

void UpdateScreen::onMenuReupdate(engine::Ref*)
{
    // A retry only drops the manager; the next tick builds a new one and starts over, and the
    // error menu stays on screen.
    dropManager();
}

void UpdateScreen::onMenuClose(engine::Ref*)
{
    QuitApplication();
}

void UpdateScreen::onMenuSetup(engine::Ref*)
{
    // This copy's manager lets go of the folder first. An update that still
    // runs there (an earlier try's commit, another copy's) keeps it, and
    // the next manager says so.
    dropManager();
    // Once the root is gone, the next tick finds no manifest and starts a setup run.
    if (!removeUpdateRoot())
        engine::log("Update screen: another update runs in %s; the full installation waits\n", GetUpdateRoot().c_str());
}

bool UpdateScreen::removeUpdateRoot()
{
    const std::string root = GetUpdateRoot();
    engine::FolderLock lock(root);
    // Any result other than Taken means another holder has the folder, so nothing is removed and
    // false is returned.
    if (lock.tryLock() != engine::FolderLock::Result::Taken)
        return false;
    // removeDirectory takes the folder itself last, once its content is
    // gone, so that no other lock is taken on it meanwhile.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->removeDirectory(root);
    files->removeFile(root + AssetsManagerEx::MANIFEST_FILENAME);
    return true;
}

void UpdateScreen::onExit()
{
    Layer::onExit();
}

void UpdateScreen::cleanup()
{
    Layer::cleanup();
    // The director's cached data is cleared once the update screen is cleaned up.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->purgeCachedData();
}
