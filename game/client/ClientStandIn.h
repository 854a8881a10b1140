#pragma once

#include "game/ui/DialogManagerStandIn.h"

#include <atomic>
#include <cstdint>
#include <string>

// The client root object as the main screen drives it: its run state, its
// dialog manager, its overlay text, the load on a worker, the per-frame
// update and draw, the shutdown, the fatal-error routine and the console
// command buffer. The client itself replaces this file. Calls are counted
// for the tests.
class Client {
public:
    // 0 constructed, 1 loaded, 2 sprite sheets loaded, 3 running (menus
    // shown): the only state in which input and updates are passed on.
    int32_t runState = 0;
    // 0 disconnected, 1 connected, 2 logged in, 3 hero ready, 4 in game.
    int32_t connectionState = 0;
    DialogManager dialogManager;
    // The debug overlay's text, shown in the main screen's label.
    std::string overlayText;
    // The last login e-mail of the user settings.
    std::string lastEmail;
};

// The one client; null before construction and after destruction.
extern Client* GlobalClient;

// The system millisecond timer when the client load started (InitClient,
// on the worker); every "now" of the client is the timer minus it.
extern std::atomic<uint32_t> ClockOrigin;

// The load, on the task pool's worker for other work: sets the clock origin;
// here it loads nothing else.
void InitClient();
// Its completion on the main thread: loaded, sprite sheets loaded and the
// start menu shown, run state 3.
void OnClientLoaded();
void UpdateClient(float frameTime);
void DrawClient();
// Saves the settings when the client runs, destroys the client and shuts
// the 3D toolkit down.
void ShutdownGame();
// Logs "**** ERROR ****" and the message, shuts the toolkit down and ends
// the process with -1.
[[noreturn]] void FatalError(const char* message);
// Runs the console commands queued for this frame.
void ExecuteCommandBuffer();

struct ClientCallCounts {
    int executeCommandBuffer = 0;
    int updateClient = 0;
    int drawClient = 0;
};
ClientCallCounts& GetClientCallCounts();
