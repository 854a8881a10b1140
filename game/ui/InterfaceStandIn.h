#pragma once

#include "game/ui/ChatHistoryStandIn.h"
#include "game/ui/ViewCameraStandIn.h"

#include <cstdint>
#include <string>
#include <vector>

class Entity;

// The in-game interface as the client root and its dispatcher reach it:
// the view mode, the tracked objects and the target marker of the 40 ms
// tick, the per-frame update, the reset for a new world, the camera and the
// chat logs. The in-game interface replaces this file; calls are counted.
class Interface {
public:
    // Clears the lists and the selection, sets the default camera and
    // clears the player's hero id.
    void Reset();
    // Run by every world tick: removes the tracked objects that are done.
    void UpdateTrackedObjects() { ++updateTrackedObjectsCalls; }
    // Camera blend and markers of the frame.
    void Update(float dt);

    // 0 no game view, 1 world view, 4 inside a location.
    int32_t viewMode = 0;
    // The server id of the player's hero, from the game-entered message.
    int32_t heroServerId = 0;
    // Ticked with event 1 in every world tick; null when there is none.
    Entity* targetMarker = nullptr;
    // The world to load and the point to start from, set by the hero answer.
    std::string worldName;
    int32_t startPoint[3] = {};
    // Set by the game view's reset: makes the game screen greet a new player.
    uint8_t newPlayerFlag = 0;
    uint8_t attackPending = 0;
    ViewCamera camera;
    ChatHistory chatHistory;

    int resetCalls = 0;
    int updateTrackedObjectsCalls = 0;
    int updateCalls = 0;
    float lastUpdateTime = 0.0f;
};

// Shows the disconnect text of the reason (0 to 5) on the login screen or in
// the "Disconnect" dialog.
void ShowDisconnectReason(int reason);
// The reasons shown so far, for the tests.
std::vector<int>& GetShownDisconnectReasons();
