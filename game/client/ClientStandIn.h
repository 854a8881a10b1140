#pragma once

#include "game/client/ClientSettingsStandIn.h"
#include "game/ui/DialogHost.h"
#include "game/ui/DialogManager.h"
#include "game/world/RenderSettings.h"
#include "game/world/ResourceRegistry.h"
#include "game/ui/Interface.h"

#include <atomic>
#include <cstdint>
#include <string>

// The client root object as the main screen drives it: its run state, its
// dialog manager (loaded with the client, ticked every 40 ms, drawn every
// frame), its overlay text, the load on a worker, the shutdown, the
// fatal-error routine and the console command buffer. The client itself
// replaces this file. Calls are counted for the tests.
class Client : public DialogHost {
public:
    static constexpr int32_t kTickMs = 40;

    Client();
    ~Client() override;

    // What the dialog manager reads of the client.
    int32_t GetClientTime() const override { return currentTime; }
    int32_t GetWindowWidth() const override { return windowWidth; }
    int32_t GetWindowHeight() const override { return windowHeight; }
    int32_t GetSoundVolume() const override { return soundVolume; }
    int32_t GetSimulatedTime() const override { return simulatedTime; }

    // 0 constructed, 1 loaded, 2 sprite sheets loaded, 3 running (menus
    // shown): the only state in which input and updates are passed on.
    int32_t runState = 0;
    // 0 disconnected, 1 connected, 2 logged in, 3 hero ready, 4 in game.
    int32_t connectionState = 0;
    DialogManager dialogManager;
    // The world resources, the game's registry while the client lives.
    ResourceRegistry resources;
    // The look of the 3D view's overlays, read when the start menu opens.
    RenderSettings renderSettings;
    // The player's controller of the world view.
    Interface interface;
    // The user settings the object model reads.
    ClientSettings settings;
    // The debug overlay's text, shown in the main screen's label.
    std::string overlayText;
    // The last login e-mail of the user settings.
    std::string lastEmail;
    // The client clock in ms: whole ticks simulated, and the time now.
    int32_t simulatedTime = 0;
    int32_t currentTime = 0;
    // The window's client area in pixels, from the start-up values.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t soundVolume = 50;
    // Set on the loading task when the interface files did not load.
    bool loadFailed = false;

private:
    // Milliseconds of frame time not yet on the clock.
    double _pendingMs = 0.0;

    friend void UpdateClient(float frameTime);
};

// The one client; null before construction and after destruction.
extern Client* GlobalClient;

// The system millisecond timer when the client load started (InitClient,
// on the worker); every "now" of the client is the timer minus it.
extern std::atomic<uint32_t> ClockOrigin;

// The load, on the task pool's worker for other work: sets the clock
// origin, enables the sound player (unless "DisableSound" is on), then the
// dialog manager's Init, the world resources and LoadUi; when they succeed
// the cursor (Shaders entry 2) and the key repeat (500 ms, then every 90 ms).
void InitClient();
// Its completion on the main thread: loaded, sprite sheets loaded, the
// render settings read and the start menu shown, run state 3; a failed load or start menu ends the
// program at the next frame.
void OnClientLoaded();
// Advances the clock, runs one dialog update per 40 ms tick and the key
// repeat.
void UpdateClient(float frameTime);
// The dialogs, once the client runs.
void DrawClient();
// Saves the settings when the client runs, destroys the client and shuts
// the 3D toolkit down.
void ShutdownGame();
// Logs "**** ERROR ****" and the message, shuts the toolkit down and ends
// the process with -1.
[[noreturn]] void FatalError(const char* message);
// Runs the console commands queued for this frame.
void ExecuteCommandBuffer();
// The console words of the dialog manager: "create_menu", "delete_menu",
// "cd_menu" and "delete_all_menu"; false for any other word.
bool ExecuteConsoleCommand(const std::string& command);

struct ClientCallCounts {
    int executeCommandBuffer = 0;
    int updateClient = 0;
    int drawClient = 0;
};
ClientCallCounts& GetClientCallCounts();
