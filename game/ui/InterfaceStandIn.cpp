/*
 * Gives the interface a reset that clears the hero id and target marker and rebuilds the default
 * camera, a per-frame update that counts calls, and the disconnect-reason recorder.
 */
#include "game/ui/InterfaceStandIn.h"

void Interface::Reset()
{
    ++resetCalls;
    heroServerId = 0;
    targetMarker = nullptr;
    camera = ViewCamera();
    camera.firstValue = 79.2f;
    camera.fieldOfView = 60.0f;
    camera.eye[1] = -200.0f;
    camera.eye[2] = 375.0f;
    const float origin[3] = {};
    camera.LookAt(origin);
}

void Interface::Update(float dt)
{
    ++updateCalls;
    lastUpdateTime = dt;
}

void ShowDisconnectReason(int reason)
{
    GetShownDisconnectReasons().push_back(reason);
}

std::vector<int>& GetShownDisconnectReasons()
{
    static std::vector<int> reasons;
    return reasons;
}
