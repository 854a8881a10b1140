// Sequences of server messages into the sample world's scene (a town, the
// player's robot with its hero and weapons, another robot, clans): each
// message of the input, after a 16-bit little-endian length, joins the
// receive queue and is followed by a dispatch pass and a tick, so that what
// waits is tried again with the messages behind it and state carries from
// one message to the next. What still waits at the end of the input is
// dropped; the scene is rebuilt when the messages took its player's robot
// away or grew its tables. Its memory must stay flat over any number of
// inputs.

#include "tests/fuzz/DispatchSession.h"
#include "tests/fuzz/FuzzEngine.h"

#include <algorithm>

namespace {

// Enough for a long exchange; more only repeats it.
constexpr size_t kMaxMessages = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::fuzz::startEngine();
    static engine::fuzz::DispatchSession session;
    Client& client = *session.client;
    session.scene->Prepare();
    size_t at = 0;
    for (size_t sent = 0; sent < kMaxMessages && at + 2 < size; ++sent) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        at += 2;
        if (length > 0) {
            client.receiveQueue.push_back(std::make_unique<PacketQueueEntry>(data + at, static_cast<uint32_t>(length)));
            client.DispatchPackets();
            client.stopFlag = false;
        }
        client.worldManager.Tick();
        client.interface.UpdateTrackedObjects();
        at += length;
        engine::fuzz::endFrame();
    }
    session.scene->Settle();
    engine::fuzz::endFrame();
    return 0;
}
