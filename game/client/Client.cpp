/*
 * Runs the client's life: the global client, its load on a worker thread, sprite-sheet loading,
 * the start menu, per-frame update and draw, view reset, and shutdown. runState starts at 0 and
 * moves to kLoaded (StartClientSession), then kSpriteSheetsLoaded (OnClientLoaded or
 * OnSpriteSheetLoaded), then kRunning (ShowStartMenu). UpdateClient receives and dispatches
 * packets, then runs fixed 40 ms ticks from the accumulated frame time; DrawClient measures the
 * frame rate on the game clock. A mutex and condition variable keep ShutdownGame from deleting the
 * client while InitClient's load is running on it.
 */
#include "game/client/Client.h"

#include "game/client/QuitApplication.h"
#include "game/base/StartupValues.h"
#include "game/client/ClientPlayerContext.h"
#include "game/client/CustomPacketLogger.h"
#include "game/model/Entity.h"
#include "game/client/IntegritySystem.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/Render3D.h"
#include "game/world/SkyBoxEnvironment.h"
#include "game/render3d/SoundPlayer.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/render3d/ToolkitClientHooks.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>

// Every free function here reaches the client through this pointer and returns early when it is
// null; ShutdownGame resets it after deleting.
Client* GlobalClient = nullptr;
// The timer reading at load start; ClientNow counts milliseconds from it.
std::atomic<uint32_t> ClockOrigin{0};

namespace {

// runState values in the order they are reached; 0 means not loaded yet.
constexpr int32_t kLoaded = 1;
constexpr int32_t kSpriteSheetsLoaded = 2;
constexpr int32_t kRunning = 3;

// The same 40 ms as an integer and as seconds: the integer counts ticks and advances the game
// clock, the float is taken off the accumulator.
constexpr int32_t kTickMs = 40;
constexpr float kTickSeconds = 0.04f;
// UpdateClient reports timing once the window slot has been open for more than 10 seconds.
constexpr int32_t kTimingReportMs = 10000;
// The event each tick sends to the target marker and the snow effect.
constexpr int kTickEvent = 1;
// 2^31 as a float, larger than any measured rate, so the first measurement after a reset becomes
// the minimum.
constexpr float kNoMinimumFrameRate = 2147483648.0f;

const char* const kSpriteSheetList = "textures/atlas/SpriteSheet.xml";
const char* const kStartMenu = "StartMenu";

// The dialog manager draws its own cursor, from this entry of its Shaders list.
constexpr int32_t kDefaultCursorImage = 2;
// Milliseconds before the first key repeat and between repeats.
constexpr int32_t kKeyRepeatFirstDelay = 500;
constexpr int32_t kKeyRepeatInterval = 90;

// The start pose of the view camera.
constexpr float kCameraFirstValue = 79.2f;
constexpr float kCameraFieldOfView = 60.0f;
constexpr float kCameraStartY = -200.0f;

// Frame time not consumed by fixed ticks yet.
float s_tickAccumulator = 0.0f;
// Set by the first FatalError; a second call exits at once without logging or shutting the
// renderer down.
std::atomic<bool> s_fatalEntered{false};

// The load task and ShutdownGame meet here: the main thread destroys the
// client only while no load runs on it, and a load starts only on a client
// that is still there.
std::mutex s_loadMutex;
std::condition_variable s_loadEnded;
// Read and written only under s_loadMutex.
bool s_loadRunning = false;

// Completion callback of sprite-sheet loading. A failure is fatal. Otherwise the state advances
// only when every sheet has loaded and the client is still in kLoaded, so the menu is shown at
// most once however many callbacks come.
void OnSpriteSheetLoaded(bool success)
{
    if (!success)
        FatalError("Failed to load textures");
    Client* client = GlobalClient;
    if (!client || client->runState != kLoaded || !SpriteSheetManager::GetInstance()->AllLoaded())
        return;
    client->runState = kSpriteSheetsLoaded;
    ShowStartMenu();
}

} // namespace

Client::Client()
{
    // A new run starts with no frame time left over.
    s_tickAccumulator = 0.0f;
    dialogManager.SetHost(this);
    renderSettings.SetDialogManager(&dialogManager);
    // The server's sky-box updates reach the interface's sky.
    worldManager.GetSkyBox().SetSink(&interface);
    // Builds the message-name table that the destructor's traffic report and the packet logger
    // use.
    messageNames.Build();
    settings.Load();

    // What the 3D toolkit, below the client, reads of it.
    ToolkitClientHooks hooks;
    hooks.beginTiming = [this](int slot) { BeginTiming(slot); };
    hooks.endTiming = [this](int slot) { EndTiming(slot); };
    // Debug lines are numbered from 1; numbers outside the array are ignored.
    hooks.setDebugLine = [this](int line, const std::string& text) {
        if (line >= 1 && line <= static_cast<int>(std::size(debugLines)))
            debugLines[line - 1] = text;
    };
    // Only these four keys are answered; any other key gives 0.
    hooks.integerSetting = [this](const std::string& key) -> int32_t {
        if (key == "AntialiasingLevel")
            return settings.antialiasingLevel;
        if (key == "AnisotropyLevel")
            return settings.anisotropyLevel;
        if (key == "SoundVolume")
            return settings.soundVolume;
        if (key == "MusicVolume")
            return settings.musicVolume;
        return 0;
    };
    hooks.gameClock = [this] { return gameClock; };
    hooks.skyTransitionSeconds = [this] { return interface.skyTransitionTime; };
    hooks.cameraEye = [this] {
        const float* eye = interface.camera.eye;
        return engine::Vec3(eye[0], eye[1], eye[2]);
    };
    // Fills all four ranges and returns true only while they are shown; otherwise it leaves the
    // array untouched.
    hooks.weaponRanges = [this](float ranges[4]) {
        if (!interface.showWeaponRanges)
            return false;
        for (int i = 0; i < 4; ++i)
            ranges[i] = interface.weaponRanges[i];
        return true;
    };
    // The hooks capture this, which is why the destructor installs empty hooks again.
    SetToolkitClientHooks(std::move(hooks));
    InstallClientPlayerContext();
    SetClanLookup(MakeClanLookup(worldManager.GetClans()));
}

Client::~Client()
{
    // Observers learn the client is going before the connection closes.
    Notify(0, reinterpret_cast<intptr_t>(this), 0);
    Disconnect();
    // The peer's thread is gone: the packet log no longer reads the names.
    CustomPacketLogger& logger = GetCustomPacketLogger();
    // Cleared only if the logger still points to this client's names and not to another table.
    if (logger.GetNames() == &messageNames)
        logger.SetNames(nullptr);
    traffic.Report(messageNames);
    IntegritySystem::GetInstance();
    IntegritySystem::DestroyInstance();
    // The dialogs go while everything their workers may reach is still here.
    dialogManager.DestroyAll();
    dialogManager.PurgeDeleted();
    dialogManager.SetHost(nullptr);
    messageNames.Free();
    worldManager.GetSkyBox().SetSink(nullptr);
    // Cleared only when the registry is still this client's own.
    if (GetResourceRegistry() == &resourceRegistry)
        SetResourceRegistry(nullptr);
    SetToolkitClientHooks(ToolkitClientHooks());
    SetClanLookup(ClanLookup());
}

void Client::BeginTiming(int slot)
{
    // Slot numbers outside the table are ignored, both here and in EndTiming.
    if (slot >= 0 && slot < kTimingSlotCount)
        timing[slot].start = ClientNow();
}

void Client::EndTiming(int slot)
{
    if (slot < 0 || slot >= kTimingSlotCount)
        return;
    // total adds up milliseconds and count the number of measurements, so each slot keeps an
    // average over the report window.
    timing[slot].total += ClientNow() - timing[slot].start;
    ++timing[slot].count;
}

int32_t ClientNow()
{
    return static_cast<int32_t>(MillisecondTimer() - ClockOrigin.load());
}

void InitClient()
{
    {
        std::lock_guard<std::mutex> lock(s_loadMutex);
        Client* client = GlobalClient;
        // A task left over from a client that is gone, or one already loaded.
        if (!client || client->runState != 0 || s_loadRunning)
            return;
        // Set under the lock so a ShutdownGame that arrives later waits for this load. A client
        // that is already gone is never loaded.
        s_loadRunning = true;
    }
    // The load runs without holding the mutex; the flag alone holds shutdown back.
    RunClientLoad(StartClientSession);
    {
        std::lock_guard<std::mutex> lock(s_loadMutex);
        s_loadRunning = false;
    }
    // Wakes a ShutdownGame that is waiting for the load to end.
    s_loadEnded.notify_all();
}

void RunClientLoad(const std::function<bool()>& load)
{
    // Each load restarts the client clock at zero.
    ClockOrigin = MillisecondTimer();
    bool loaded = false;
    // Starts true, so any exception leaves it true; only a normal return clears it.
    bool threw = true;
    std::string thrown;
    try {
        loaded = load();
        threw = false;
    } catch (const char* text) {
        thrown = text ? text : "";
    } catch (const std::string& text) {
        thrown = text;
    } catch (const std::exception& exception) {
        thrown = exception.what();
    } catch (...) {
        thrown = "unknown exception";
    }
    // The worker never destroys the client: the main thread does, between
    // two frames.
    if (threw) {
        engine::log("Client load failed: %s", thrown.c_str());
        // When the task cannot be handed to the main thread, the process ends at once with _Exit,
        // which runs no exit handlers.
        if (!engine::Director::performInMainThread([] {
                ShutdownGame();
                std::exit(-1);
            }))
            std::_Exit(-1);
    } else if (!loaded) {
        // The game cannot start: the window does not stay with the splash.
        engine::Director::performInMainThread([] {
            // Reached only when the load returned false without throwing.
            ShutdownGame();
            QuitApplication();
        });
    }
}

bool StartClientSession()
{
    Client* client = GlobalClient;
    if (!client)
        return false;
    // Without the config nothing else loads, and the false result closes the game.
    if (!ReadClientConfig(client->config)) {
        engine::log("Client load: ClientConfig.xml is missing or has no element Client");
        return false;
    }
    client->screenWidth = WindowWidth;
    client->screenHeight = WindowHeight;

    SoundPlayer::GetInstance()->Enable(client->settings.disableSound);

    // Only the list; the sheets load once the client is loaded.
    SpriteSheetManager::GetInstance()->Load(kSpriteSheetList);
    client->dialogManager.Init();
    SetResourceRegistry(&client->resourceRegistry);
    client->resourceRegistry.Load();
    client->interface.Reset();
    // Opens the timing window that UpdateClient checks for the 10-second report.
    client->timing[Client::kTimingWindow] = TimingSlot();
    client->timing[Client::kTimingWindow].start = ClientNow();

    if (!client->dialogManager.LoadUi()) {
        engine::log("Client load: the user interface did not load");
        return false;
    }
    client->dialogManager.cursorOn = true;
    client->dialogManager.defaultCursor = kDefaultCursorImage;
    client->dialogManager.GetKeyRepeat().SetTiming(kKeyRepeatFirstDelay, kKeyRepeatInterval);

    GameSettings& gameSettings = client->worldManager.GetGameSettings();
    if (!gameSettings.LoadXml()) {
        engine::log("Client load: %s did not load", GameSettings::kFileName);
        return false;
    }
    client->worldManager.LoadPrototypes();
    // The range's bounds themselves are outside it.
    const float stored = client->settings.cameraHeight;
    // Both bounds are excluded. Example: with min 100 and max 400, a stored 250 is taken, while
    // 100 or 400 leaves ViewCameraDistance as it was.
    if (stored > gameSettings.cameraRangeMin && stored < gameSettings.cameraRangeMax)
        ViewCameraDistance = stored;

    IntegritySystem::GetInstance()->ComputeDigest();
    // Set last, so only a load that went all the way through lets OnClientLoaded go on.
    client->runState = kLoaded;
    return true;
}

void OnClientLoaded()
{
    Client* client = GlobalClient;
    if (!client || client->runState != kLoaded)
        return;
    SpriteSheetManager* sheets = SpriteSheetManager::GetInstance();
    // Without sheets to load no completion would ever come.
    if (!sheets->IsEnabled() || sheets->GetSheets().empty()) {
        client->runState = kSpriteSheetsLoaded;
        ShowStartMenu();
        return;
    }
    sheets->StartLoading(OnSpriteSheetLoaded);
}

void ShowStartMenu()
{
    Client* client = GlobalClient;
    if (!client)
        return;
    client->renderSettings.Load();
    RegisterFogShaders();
    if (!client->dialogManager.OpenDialog(kStartMenu)) {
        engine::log("The dialog %s cannot be opened", kStartMenu);
        QuitApplication();
        return;
    }
    // Running starts only once the start menu is open; failing to open it quits instead.
    client->runState = kRunning;
    // The dialog manager draws its own cursor.
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (engine::GLView* view = director ? director->getOpenGLView() : nullptr)
        view->setCursorVisible(false);
}

void UpdateClient(float frameTime)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    // The report empties the slots: the update's own timing starts after it.
    if (ClientNow() - client->timing[Client::kTimingWindow].start > kTimingReportMs)
        client->ReportTiming();
    client->BeginTiming(Client::kTimingUpdate);

    // Packets are handled only while connected and not stopped; the ticks run either way.
    if (client->peer && !client->stopFlag) {
        client->BeginTiming(Client::kTimingReceive);
        client->ReceivePackets();
        client->EndTiming(Client::kTimingReceive);
        client->BeginTiming(Client::kTimingDispatch);
        client->DispatchPackets();
        client->EndTiming(Client::kTimingDispatch);
    }

    s_tickAccumulator += frameTime;
    client->lastFrameTime = frameTime;
    const int32_t pendingMs = static_cast<int32_t>(s_tickAccumulator * 1000.0f);
    // currentTime includes the part of the frame that no tick has used yet; key repeat uses it.
    client->currentTime = client->gameClock + pendingMs;
    // Every missed tick runs, however long the frame was.
    const int32_t ticks = pendingMs / kTickMs;
    if (ticks > 0) {
        s_tickAccumulator -= static_cast<float>(ticks) * kTickSeconds;
        // In whole milliseconds, so that rounding never loses a tick.
        client->gameClock += ticks * kTickMs;
        // Float subtraction can dip slightly below zero; it is clamped so no time is lost from the
        // next frame.
        if (s_tickAccumulator < 0.0f)
            s_tickAccumulator = 0.0f;
    }
    for (int32_t tick = 0; tick < ticks; ++tick) {
        WorldManager* worldManager = GetWorldManager();
        Interface& gameInterface = client->interface;
        // The world ticks only with a nonzero view mode and a current world; the dialogs tick on
        // every tick regardless.
        if (worldManager && gameInterface.viewMode != 0 && worldManager->GetCurrentWorld()) {
            client->BeginTiming(Client::kTimingWorldTick);
            gameInterface.UpdateTrackedObjects();
            worldManager->Tick();
            if (Entity* marker = gameInterface.targetMarker)
                marker->HandleEvent(kTickEvent, 0, 0);
            if (Entity* snow = gameInterface.GetSnowEffect())
                snow->HandleEvent(kTickEvent, 0, 0);
            client->EndTiming(Client::kTimingWorldTick);
        }
        client->BeginTiming(Client::kTimingDialogTick);
        client->dialogManager.Update();
        client->EndTiming(Client::kTimingDialogTick);
    }

    client->BeginTiming(Client::kTimingInterface);
    client->interface.Update(frameTime);
    client->EndTiming(Client::kTimingInterface);
    client->dialogManager.UpdateKeyRepeat(client->currentTime);
    client->DrawDebugOverlay();
    client->EndTiming(Client::kTimingUpdate);
}

void DrawClient()
{
    Client* client = GlobalClient;
    if (!client)
        return;
    client->BeginTiming(Client::kTimingDraw);
    // The frame rate is measured against the game clock.
    Client::FrameRate& rate = client->frameRate;
    ++rate.frames;
    // The window is in game-clock milliseconds. Example: 50 frames over 1040 ms gives a rate of
    // about 48.1, and a new window starts.
    const int32_t window = client->gameClock - rate.windowStart;
    if (window >= 1000) {
        rate.current = static_cast<float>(rate.frames) * 1000.0f / static_cast<float>(window);
        rate.windowStart = client->gameClock;
        rate.frames = 0;
        // The minimum only goes down until ResetGameView sets it back.
        if (rate.current < rate.minimum)
            rate.minimum = rate.current;
    }
    // Before the menu is running, only the timing and frame count are kept; nothing is drawn.
    if (client->runState == kRunning)
        client->dialogManager.Draw();
    client->EndTiming(Client::kTimingDraw);
}

bool ResetGameView(uint8_t flag)
{
    Client* client = GlobalClient;
    if (!client)
        return false;
    Interface& gameInterface = client->interface;
    // Reset would otherwise lose the hero's server id, so it is saved and put back.
    const int32_t heroServerId = gameInterface.heroServerId;
    gameInterface.Reset();
    gameInterface.heroServerId = heroServerId;
    // The start point holds the two floats as the server sent them.
    float start[2] = {};
    // The bytes of startPoint are read as two floats.
    std::memcpy(start, gameInterface.startPoint, sizeof start);
    client->worldManager.LoadWorld(gameInterface.worldName, engine::Vec3(start[0], start[1], 0.0f));
    gameInterface.newPlayerFlag = flag;

    ViewCamera& camera = gameInterface.camera;
    camera.firstValue = kCameraFirstValue;
    camera.fieldOfView = kCameraFieldOfView;
    camera.eye[0] = 0.0f;
    camera.eye[1] = kCameraStartY;
    camera.eye[2] = client->worldManager.GetGameSettings().cameraHeight;
    const float origin[3] = {};
    camera.LookAt(origin);
    // Each new view measures its own minimum frame rate.
    client->frameRate.minimum = kNoMinimumFrameRate;
    return true;
}

void ShutdownGame()
{
    {
        std::unique_lock<std::mutex> lock(s_loadMutex);
        // Waits until no load is running, and keeps the lock through the delete, so a later
        // InitClient finds GlobalClient null and does not start.
        s_loadEnded.wait(lock, [] { return !s_loadRunning; });
        Client* client = GlobalClient;
        // Settings are saved only for a client that reached kRunning, and viewMode is cleared
        // first.
        if (client && client->runState == kRunning) {
            client->interface.viewMode = 0;
            client->settings.Save();
        }
        if (client) {
            delete client;
            GlobalClient = nullptr;
        }
    }
    // Runs after the lock is released, including when no client existed.
    RendererShutdown();
}

void FatalError(const char* message)
{
    // Only the first caller logs and shuts the renderer down.
    if (s_fatalEntered.exchange(true))
        std::_Exit(-1);
    engine::log("**** ERROR ****\n%s", message ? message : "");
    RendererShutdown();
    std::exit(-1);
}
