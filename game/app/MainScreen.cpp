/*
 * Hosts the game in a layer. Init holds the splash's frame interval, makes the log folder, builds
 * an info label over a dark overlay, wires keyboard, mouse and touch listeners, starts the
 * renderer and a new client, and loads that client on the worker pool. Each update runs queued
 * commands, advances the client once it is running and fits the overlay to the client's text; draw
 * shows the splash until the game panel opens, draws the client and takes requested screenshots.
 * Input reaches the dialog manager only while the client runs; onExit, or else the destructor,
 * shuts the game down.
 */
#include "game/app/MainScreen.h"

#include "game/base/CrashReporter.h"
#include "game/screens/LoadingSplash.h"
#include "game/base/LocalDateTime.h"
#include "game/app/ScreenshotFolder.h"
#include "game/base/StartupValues.h"
#include "game/base/StringHelpers.h"
#include "game/client/Client.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogItem.h"
#include "game/render3d/Render3D.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/EventMouse.h"
#include "engine/base/Touch.h"
#include "engine/base/Utils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"

using engine::EventKeyboard;

namespace {

// runningClient treats only this runState as running; input and client updates wait for it.
constexpr int32_t kClientRunning = 3;
constexpr uint32_t kKeyDown = kEventKeyDown;
constexpr uint32_t kKeyUp = kEventKeyUp;
constexpr int kLeftButton = 0;

const char* const kLogFolder = "logs/";
const char* const kOverlayTexture = "textures/dark.png";
const char* const kInfoFont = "fonts/verdana.ttf";
constexpr float kInfoFontSize = 9.0f;
constexpr float kInfoMargin = 2.0f;
// F11 steps the overlay mode up to this value, then wraps to 0.
constexpr int kLastOverlayMode = 4;

// The client when it runs, else null.
Client* runningClient()
{
    Client* client = GlobalClient;
    // GlobalClient is read once, so the test and the result use the same pointer.
    return client && client->runState == kClientRunning ? client : nullptr;
}

bool gameDialogOpened()
{
    return DlgWrk::MenuDataGameMainInstance && DlgWrk::MenuDataGameMainInstance->gameDialog;
}

std::string screenshotName()
{
    const LocalDateTime now = GetLocalDateTime();
    std::string name;
    FormatString(name, "%4d.%02d.%02d %02d-%02d-%02d.png", now.year, now.month, now.day, now.hour, now.minute,
                 now.second);
    return name;
}

} // namespace

// Gives an autoreleased screen, or deletes it and gives null when init fails.
MainScreen* MainScreen::create()
{
    auto* screen = new MainScreen;
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

MainScreen::~MainScreen()
{
    // A screen that never entered the stage (the run ended before its first
    // frame) never left it either: the game it started ends here.
    if (_gameStarted)
        ShutdownGame();
}

bool MainScreen::init()
{
    if (!Layer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    setContentSize(director->getWinSize());

    // GetLoadingSplash takes the hold when it creates the splash; the explicit call takes it again
    // for a splash that had released it.
    GetLoadingSplash()->HoldFrameInterval();

    // The file logs are written below the working folder.
    engine::FileUtils::getInstance()->createDirectory(kLogFolder);

    const engine::GLView* view = director->getOpenGLView();
    // With no view the height is 0, so the label's top lands at y -2.
    const engine::Size frame = view ? view->getFrameSize() : engine::Size::ZERO;

    // Either node may fail to load; update then skips all overlay work.
    _darkOverlay = engine::Sprite::create(kOverlayTexture);
    if (_darkOverlay) {
        _darkOverlay->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        addChild(_darkOverlay);
    }
    _infoLabel = engine::Label::createWithTTF("", kInfoFont, kInfoFontSize);
    if (_infoLabel) {
        if (engine::FontAtlas* atlas = _infoLabel->getFontAtlas())
            atlas->setAliasTexParameters();
        // Anchored at its top left, so the text hangs from 2 pixels below the top edge and 2 from
        // the left.
        _infoLabel->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        _infoLabel->setPosition(engine::Vec2(kInfoMargin, frame.height - kInfoMargin));
        // After the overlay: drawn above it.
        addChild(_infoLabel);
    }

    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    _keyboardListener = engine::EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, engine::Event* event) {
        onKeyPressed(key, event);
    };
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, engine::Event* event) {
        onKeyReleased(key, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);

    _mouseListener = engine::EventListenerMouse::create();
    _mouseListener->onMouseDown = [this](engine::EventMouse* event) { onMouseDown(event); };
    _mouseListener->onMouseUp = [this](engine::EventMouse* event) { onMouseUp(event); };
    _mouseListener->onMouseMove = [this](engine::EventMouse* event) { onMouseMove(event); };
    _mouseListener->onMouseScroll = [this](engine::EventMouse* event) { onMouseScroll(event); };
    dispatcher->addEventListenerWithSceneGraphPriority(_mouseListener, this);

    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    _touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onTouchCancelled(touch, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);

    scheduleUpdate();

    // The renderer is started before the client is created; if it fails, FatalError is called.
    if (!RendererInit())
        FatalError("Failed to init renderer");

    auto* client = new Client;
    // Published before loading so update and draw can reach it, while runningClient keeps input
    // away until it runs.
    GlobalClient = client;
    _gameStarted = true;
    // The crash text reads "-Init" until a stored account email replaces it.
    SetCrashCustomInfo("-Init");
    if (!client->settings.lastEmail.empty())
        SetCrashCustomInfo(client->settings.lastEmail);

    // The client loads on the worker for other work; the main thread keeps
    // drawing the splash and touches the client only once it runs.
    engine::AsyncTaskPool::getInstance()->enqueueTask(
        engine::AsyncTaskPool::TASK_OTHER, [](void*) { OnClientLoaded(); }, nullptr, [] { InitClient(); });
    return true;
}

void MainScreen::update(float delta)
{
    // Queued commands run every frame, even while the client is still loading.
    ExecuteCommandBuffer();
    if (runningClient())
        UpdateClient(delta);

    // The update may have ended the client.
    Client* client = GlobalClient;
    if (!_infoLabel || !_darkOverlay || !client)
        return;
    // Empty text hides both nodes, so nothing covers the scene.
    if (client->overlayText.empty()) {
        _infoLabel->setVisible(false);
        _darkOverlay->setVisible(false);
        return;
    }
    _infoLabel->setString(client->overlayText);
    const engine::Size& labelSize = _infoLabel->getContentSize();
    const engine::Size& overlaySize = _darkOverlay->getContentSize();
    // The overlay's lower-left corner under the label's: it covers the label's box.
    const engine::Vec2& labelPosition = _infoLabel->getPosition();
    // With the label's top at y 598 and its height 12, the overlay's corner goes to 586.
    _darkOverlay->setPosition(engine::Vec2(labelPosition.x, labelPosition.y - labelSize.height));
    // A 4x4 texture under a 120x12 label scales by 30 and 3; a zero texture size skips the scaling
    // rather than dividing by zero.
    if (overlaySize.width > 0.0f && overlaySize.height > 0.0f)
        _darkOverlay->setScale(labelSize.width / overlaySize.width, labelSize.height / overlaySize.height);
    _infoLabel->setVisible(true);
    _darkOverlay->setVisible(true);
}

void MainScreen::draw(engine::Renderer*, const engine::Mat4&, uint32_t)
{
    Client* client = GlobalClient;
    // The splash stays behind the start and login menus until the game
    // panel has been opened.
    if (!runningClient() || !gameDialogOpened())
        GetLoadingSplash()->Draw();
    if (!client)
        return;
    // DrawClient runs once a client exists, even before it runs.
    DrawClient();

    DialogManager& dialogs = client->dialogManager;
    if (dialogs.screenshotRequested) {
        // Named by local time as year.month.day hour-minute-second.png in the screenshot folder;
        // the result callback ignores success.
        engine::utils::captureScreen([](bool, const std::string&) {}, GetScreenshotFolder() + screenshotName());
        // Cleared once the capture is requested, so each Print release gives one screenshot.
        dialogs.screenshotRequested = false;
    }
}

void MainScreen::onExit()
{
    Layer::onExit();
    if (_mouseListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_mouseListener);
        _mouseListener = nullptr;
    }
    // Cleared first, so the destructor does not shut the game down a second time.
    _gameStarted = false;
    ShutdownGame();
    // Its textures go while the GL context they live in still exists.
    DestroyLoadingSplash();
}

void MainScreen::cleanup()
{
    Layer::cleanup();
}

void MainScreen::onKeyPressed(EventKeyboard::KeyCode keyCode, engine::Event*)
{
    Client* client = runningClient();
    if (!client)
        return;
    switch (keyCode) {
    // Print, F11 and F12 act on release only; their presses are swallowed so the dialogs never see
    // them.
    case EventKeyboard::KeyCode::KEY_PRINT:
    case EventKeyboard::KeyCode::KEY_F11:
    case EventKeyboard::KeyCode::KEY_F12:
        return;
    case EventKeyboard::KeyCode::KEY_ESCAPE:
        sendEscape(kKeyDown);
        return;
    default:
        client->dialogManager.OnKey(kKeyDown, static_cast<int32_t>(keyCode));
        return;
    }
}

void MainScreen::onKeyReleased(EventKeyboard::KeyCode keyCode, engine::Event*)
{
    Client* client = runningClient();
    if (!client)
        return;
    DialogManager& dialogs = client->dialogManager;
    switch (keyCode) {
    case EventKeyboard::KeyCode::KEY_PRINT:
        dialogs.screenshotRequested = true;
        return;
    case EventKeyboard::KeyCode::KEY_F11: {
        // What the overlay shows ("ShowFps"), 0 to 4 in turn.
        int32_t& mode = client->settings.overlayMode;
        // Mode 3 becomes 4; 4 or anything higher becomes 0.
        mode = mode >= kLastOverlayMode ? 0 : mode + 1;
        return;
    }
    case EventKeyboard::KeyCode::KEY_F12:
        dialogs.reducedInterface = !dialogs.reducedInterface;
        return;
    case EventKeyboard::KeyCode::KEY_ESCAPE:
        sendEscape(kKeyUp);
        return;
    default:
        dialogs.OnKey(kKeyUp, static_cast<int32_t>(keyCode));
        return;
    }
}

void MainScreen::sendEscape(uint32_t event)
{
    // Both callers checked runningClient first, so GlobalClient is set here.
    DialogManager& dialogs = GlobalClient->dialogManager;
    const int escape = static_cast<int>(EventKeyboard::KeyCode::KEY_ESCAPE);
    if (DialogItem* root = dialogs.FindEscapeDialogRoot()) {
        // Held, the key repeats as fresh presses, each to the next open
        // dialog of the list: its timing starts here as in OnKey.
        dialogs.TrackKey(event, escape);
        root->Call(event, escape, 0);
    } else {
        dialogs.OnKey(event, escape);
    }
}

void MainScreen::storePointer(const engine::Vec2& windowPoint)
{
    DialogManager& dialogs = GlobalClient->dialogManager;
    // Truncated to whole pixels: 10.7, 20.2 is stored as 10, 20, and the UI position is derived
    // from those.
    dialogs.pointerWindowPosition = engine::Vec2(static_cast<float>(static_cast<int>(windowPoint.x)),
                                                 static_cast<float>(static_cast<int>(windowPoint.y)));
    dialogs.pointerUiPosition = dialogs.ScreenToUi(dialogs.pointerWindowPosition.x, dialogs.pointerWindowPosition.y);
}

void MainScreen::movePointer(int x, int y)
{
    DialogManager& dialogs = GlobalClient->dialogManager;
    const engine::Vec2& stored = dialogs.pointerWindowPosition;
    // A first move, or one after the pointer left the window, reports no
    // movement: the position is taken as it is first.
    const bool unset = stored.x == 0.0f && stored.y == 0.0f;
    // In an 800x600 window, a stored 900, 100 counts as outside and is replaced.
    const bool outside = stored.x < 0.0f || stored.y < 0.0f || stored.x > static_cast<float>(WindowWidth)
        || stored.y > static_cast<float>(WindowHeight);
    if (unset || outside)
        storePointer(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    dialogs.OnMouseMove(x, y);
}

bool MainScreen::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    Client* client = runningClient();
    if (!client)
        return false;
    // The position is stored before the button, so the press acts at the touched point.
    storePointer(touch->getLocationInView());
    client->dialogManager.OnMouseButton(kLeftButton, true);
    // Returning true claims the touch, so the moved and ended callbacks follow for it.
    return true;
}

void MainScreen::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    if (!runningClient())
        return;
    const engine::Vec2 point = touch->getLocationInView();
    movePointer(static_cast<int>(point.x), static_cast<int>(point.y));
}

void MainScreen::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    Client* client = runningClient();
    if (!client)
        return;
    storePointer(touch->getLocationInView());
    client->dialogManager.OnMouseButton(kLeftButton, false);
}

void MainScreen::onTouchCancelled(engine::Touch*, engine::Event*)
{
}

void MainScreen::onMouseDown(engine::EventMouse* event)
{
    Client* client = runningClient();
    // The left button is left to the touch callbacks.
    if (client && event->getMouseButton() > kLeftButton)
        client->dialogManager.OnMouseButton(event->getMouseButton(), true);
}

void MainScreen::onMouseUp(engine::EventMouse* event)
{
    Client* client = runningClient();
    if (client && event->getMouseButton() > kLeftButton)
        client->dialogManager.OnMouseButton(event->getMouseButton(), false);
}

void MainScreen::onMouseMove(engine::EventMouse* event)
{
    if (!runningClient())
        return;
    // The event's y is the window's y negated (origin top left).
    movePointer(static_cast<int>(event->getCursorX()), static_cast<int>(-event->getCursorY()));
}

void MainScreen::onMouseScroll(engine::EventMouse* event)
{
    Client* client = runningClient();
    if (!client)
        return;
    // Truncated toward zero: 0.5 sends nothing, -1.7 sends -1.
    const int amount = static_cast<int>(event->getScrollY());
    if (amount != 0)
        client->dialogManager.OnScroll(amount);
}
