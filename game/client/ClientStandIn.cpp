#include "game/client/ClientStandIn.h"

#include "game/app/StartupValues.h"
#include "game/world/Render3D.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <atomic>
#include <cstdlib>

Client* GlobalClient = nullptr;
std::atomic<uint32_t> ClockOrigin{0};

namespace {

constexpr int32_t kLoaded = 1;
constexpr int32_t kSpriteSheetsLoaded = 2;
constexpr int32_t kRunning = 3;

std::atomic<bool> s_fatalEntered{false};

} // namespace

ClientCallCounts& GetClientCallCounts()
{
    static ClientCallCounts s_counts;
    return s_counts;
}

void InitClient()
{
    ClockOrigin = MillisecondTimer();
}

void OnClientLoaded()
{
    Client* client = GlobalClient;
    if (!client || client->runState != 0)
        return;
    client->runState = kLoaded;
    client->runState = kSpriteSheetsLoaded;
    client->runState = kRunning;
}

void UpdateClient(float)
{
    ++GetClientCallCounts().updateClient;
}

void DrawClient()
{
    ++GetClientCallCounts().drawClient;
}

void ShutdownGame()
{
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
    if (s_fatalEntered.exchange(true))
        std::exit(-1);
    engine::log("**** ERROR ****\n%s", message ? message : "");
    RendererShutdown();
    std::exit(-1);
}

void ExecuteCommandBuffer()
{
    ++GetClientCallCounts().executeCommandBuffer;
}
