/*
 * Drives the client root object through `GlobalClient`. `InitClient` loads the dialogs on a worker
 * under `loadMutex`, and `OnClientLoaded` then moves `runState` to 3 on the main thread and opens
 * "StartMenu". `UpdateClient` and `DrawClient` run each frame, and `ShutdownGame` deletes the
 * client under the same mutex, so a load in progress never sees it destroyed. Console text is
 * drained from the command queue and matched against four dialog words.
 */
#include "game/client/ClientStandIn.h"

#include "game/app/AppDelegate.h"
#include "game/app/StartupValues.h"
#include "game/client/AddCommandTextStandIn.h"
#include "game/ui/ConsoleCommandText.h"
#include "game/world/Render3D.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

Client* GlobalClient = nullptr;
std::atomic<uint32_t> ClockOrigin{0};

namespace {

constexpr int32_t kLoaded = 1;
constexpr int32_t kSpriteSheetsLoaded = 2;
constexpr int32_t kRunning = 3;
constexpr int32_t kDefaultCursor = 2;
constexpr int32_t kKeyRepeatDelayMs = 500;
constexpr int32_t kKeyRepeatIntervalMs = 90;

// The first caller of `FatalError` sets it; any later entry, for example from inside the shutdown,
// exits at once without logging.
std::atomic<bool> s_fatalEntered{false};

// Held by the load on the worker: the client is not destroyed under it.
std::mutex& loadMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

Client::Client()
    : windowWidth(WindowWidth)
    , windowHeight(WindowHeight)
{
    // The dialog manager reads time, window size and volume through this host; it is cleared in
    // the destructor only after every dialog is destroyed.
    dialogManager.SetHost(this);
}

Client::~Client()
{
    dialogManager.DestroyAll();
    dialogManager.SetHost(nullptr);
}

ClientCallCounts& GetClientCallCounts()
{
    static ClientCallCounts s_counts;
    return s_counts;
}

void InitClient()
{
    // The clock origin is set even when there is no client.
    ClockOrigin = MillisecondTimer();
    std::lock_guard<std::mutex> lock(loadMutex());
    Client* client = GlobalClient;
    if (!client)
        return;
    DialogManager& dialogs = client->dialogManager;
    dialogs.Init();
    if (!dialogs.LoadUi()) {
        // The failure is only recorded here; `OnClientLoaded` reports it and quits on the main
        // thread.
        client->loadFailed = true;
        return;
    }
    dialogs.cursorOn = true;
    dialogs.defaultCursor = kDefaultCursor;
    dialogs.GetKeyRepeat().SetTiming(kKeyRepeatDelayMs, kKeyRepeatIntervalMs);
}

void OnClientLoaded()
{
    Client* client = GlobalClient;
    // Only a client still in state 0 proceeds, so a second call does nothing.
    if (!client || client->runState != 0)
        return;
    if (client->loadFailed) {
        engine::log("The client did not load: the interface files are missing or broken");
        QuitApplication();
        return;
    }
    client->runState = kLoaded;
    client->runState = kSpriteSheetsLoaded;
    if (!client->dialogManager.OpenDialog("StartMenu")) {
        engine::log("The start menu did not open");
        QuitApplication();
        return;
    }
    client->runState = kRunning;
}

void UpdateClient(float frameTime)
{
    ++GetClientCallCounts().updateClient;
    Client* client = GlobalClient;
    if (!client)
        return;
    // Fractions of a millisecond are carried. Example: at 16.6 ms per frame, 16 ms is added and
    // 0.6 kept; the next frame has 17.2 pending, adds 17 and keeps 0.2.
    client->_pendingMs += static_cast<double>(frameTime) * 1000.0;
    const auto whole = static_cast<int32_t>(client->_pendingMs);
    client->_pendingMs -= whole;
    client->currentTime += whole;
    // One dialog update per whole 40 ms tick. Example: current 95, simulated 0 gives two updates,
    // with simulated ending at 80 and 15 ms carried.
    while (client->currentTime - client->simulatedTime >= Client::kTickMs) {
        client->simulatedTime += Client::kTickMs;
        client->dialogManager.Update();
    }
    // Key repeat runs on the current time, not the simulated tick time.
    client->dialogManager.UpdateKeyRepeat(client->currentTime);
}

void DrawClient()
{
    ++GetClientCallCounts().drawClient;
    Client* client = GlobalClient;
    if (client && client->runState == kRunning)
        client->dialogManager.Draw();
}

void ShutdownGame()
{
    // Waits for an `InitClient` in progress before deleting the client.
    std::lock_guard<std::mutex> lock(loadMutex());
    if (Client* client = GlobalClient) {
        if (client->runState == kRunning) {
            if (engine::UserDefault* settings = engine::UserDefault::getInstance())
                settings->flush();
        }
        delete client;
        GlobalClient = nullptr;
    }
    RendererShutdown();
}

void FatalError(const char* message)
{
    // `exchange` returns the earlier value, so only the first entry logs.
    if (s_fatalEntered.exchange(true))
        std::exit(-1);
    engine::log("**** ERROR ****\n%s", message ? message : "");
    RendererShutdown();
    std::exit(-1);
}

void ExecuteCommandBuffer()
{
    ++GetClientCallCounts().executeCommandBuffer;
    // Commands may queue more; those run in the same pass.
    for (std::string text = TakeCommandText(); !text.empty(); text = TakeCommandText()) {
        for (const std::string& command : SplitConsoleCommands(text))
            ExecuteConsoleCommand(command);
    }
}

bool ExecuteConsoleCommand(const std::string& command)
{
    std::string rest;
    const std::string word = ConsoleCommandWord(command, &rest);
    Client* client = GlobalClient;
    if (!client)
        return false;
    DialogManager& dialogs = client->dialogManager;
    // The dialog name is the first word after the command word; `delete_all_menu` ignores it.
    const std::string dialogName = ConsoleCommandWord(rest);
    if (word == "create_menu") {
        // `create_menu` leaves an open dialog as it is, whereas `cd_menu` toggles it.
        if (!dialogs.IsOpen(dialogName))
            dialogs.OpenDialog(dialogName);
        return true;
    }
    if (word == "delete_menu") {
        dialogs.CloseDialog(dialogName);
        return true;
    }
    if (word == "cd_menu") {
        if (dialogs.IsOpen(dialogName))
            dialogs.CloseDialog(dialogName);
        else
            dialogs.OpenDialog(dialogName);
        return true;
    }
    if (word == "delete_all_menu") {
        dialogs.DestroyAll();
        return true;
    }
    // Also false when there is no client, even for a known word.
    return false;
}
