/*
 * Tests how the client dispatches received messages: a receive wait for one awaited id, handlers
 * that ask to be tried later, handlers that disconnect, stop the pass, throw or refuse, the bounds
 * on messages left waiting, and the built-in actions for environment, clan and other ids.
 * ProcessedIds hears the client's processed-message event. HandlerScope swaps in test handlers and
 * restores the earlier ones when it goes out of scope. The ClientDispatch fixture connects to a
 * loopback server before each test. Messages reach the client either from the server, through
 * arrive and pumpNetwork, or by being pushed straight into receiveQueue and run with
 * DispatchPackets.
 */
#include "game/base/BitStreamStrings.h"
#include "game/client/ClanMessages.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/client/EnvironmentUpdate.h"
#include "game/client/MessageHandlers.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/world/NightEnvironment.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingObserver.h"

#include "engine/base/Log.h"
#include "netkit/PeerInterface.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

using game::testing::ClientFixture;
using game::testing::LoopbackClient;

namespace {

// The ids of the messages the client reported as processed, in order.
class ProcessedIds {
public:
    explicit ProcessedIds(Client& client)
        : _observer(&client, "client", _events)
    {
        // Event 41 carries the message id in its first argument; all other events are ignored.
        _observer.action = [this](int event) {
            if (event == 41)
                ids.push_back(static_cast<int>(_observer.lastA));
        };
    }
    std::vector<int> ids;

private:
    std::vector<std::string> _events;
    game::testing::RecordingObserver _observer;
};

// Handlers of the tests, with what they saw.
int g_waitUntilAttempt = 2;
// Each (id, attempt) pair that a test handler was called with, in call order.
std::vector<std::pair<int, int>> g_attempts;

// On the first attempt it stores 1000 plus the id in the entry's scratch, and on later attempts it
// checks the value is still there. This shows that a retried entry keeps its state.
Handled WaitsForAttempts(Client&, PacketQueueEntry& entry)
{
    uint8_t id = entry.stream.GetData()[0];
    g_attempts.push_back({id, entry.attempts});
    if (entry.attempts == 1)
        entry.scratch = 1000 + id;
    else
        EXPECT_EQ(entry.scratch, 1000 + id);
    return entry.attempts >= g_waitUntilAttempt ? Handled::kDone : Handled::kLater;
}

Handled Disconnects(Client& client, PacketQueueEntry&)
{
    client.Disconnect();
    return Handled::kDone;
}

Handled StopsThePass(Client& client, PacketQueueEntry&)
{
    client.stopFlag = true;
    return Handled::kDone;
}

// Records the call before throwing, so the test can count attempts.
Handled Throws(Client&, PacketQueueEntry& entry)
{
    g_attempts.push_back({entry.stream.GetData()[0], entry.attempts});
    throw std::runtime_error("broken field");
}

Handled Refuses(Client&, PacketQueueEntry& entry)
{
    g_attempts.push_back({entry.stream.GetData()[0], entry.attempts});
    engine::log("refused %d", entry.stream.GetData()[0]);
    return Handled::kRefused;
}

netkit::BitStream dispatchMessage(uint8_t id)
{
    netkit::BitStream stream;
    stream.WriteBits(&id, 8);
    return stream;
}

// Handlers of the ids a test scripts, put back afterwards.
class HandlerScope {
public:
    void set(uint8_t id, MessageHandler handler)
    {
        // Only the first earlier handler for an id is saved, so setting an id twice still restores
        // the handler from before the test.
        const MessageHandler previous = SetMessageHandler(id, handler);
        if (!_saved.count(id))
            _saved[id] = previous;
    }
    ~HandlerScope()
    {
        for (const auto& [id, handler] : _saved)
            SetMessageHandler(id, handler);
    }

private:
    std::map<uint8_t, MessageHandler> _saved;
};

class ClientDispatch : public LoopbackClient {
protected:
    void SetUp() override
    {
        LoopbackClient::SetUp();
        g_attempts.clear();
        g_waitUntilAttempt = 2;
        ASSERT_TRUE(connect());
        // Created after connecting, so events raised while connecting are not recorded.
        processed = std::make_unique<ProcessedIds>(client());
    }
    void TearDown() override
    {
        // Reset before the base tears down the client that its observer is attached to.
        processed.reset();
        LoopbackClient::TearDown();
    }
    // Sends the ids in order and waits until the kit holds them all.
    void arrive(std::initializer_list<uint8_t> ids)
    {
        // Counts from what already waits in the peer, so unread packets from earlier do not end
        // the wait too soon.
        const size_t waiting = client().peer->GetWaitingPacketCount();
        for (uint8_t id : ids)
            ASSERT_TRUE(server.Send(dispatchMessage(id), address));
        ASSERT_TRUE(engine::testing::waitFor(
            [&] { return client().peer->GetWaitingPacketCount() == waiting + ids.size(); },
            [] { std::this_thread::yield(); }));
    }
    std::vector<uint8_t> queuedIds()
    {
        std::vector<uint8_t> ids;
        for (const auto& entry : client().receiveQueue)
            ids.push_back(entry->stream.GetData()[0]);
        return ids;
    }

    HandlerScope handlers;
    std::unique_ptr<ProcessedIds> processed;
};

} // namespace

TEST_F(ClientDispatch, AReceiveWaitTakesTheAwaitedAnswerFirstAndTheRestInALaterFrame)
{
    client().receiveMode = 2;
    client().awaitedId = 50;
    arrive({106, 50, 107});

    pumpNetwork();
    // The first pump takes only the awaited 50 and ends the wait.
    EXPECT_EQ(processed->ids, (std::vector<int>{50}));
    EXPECT_EQ(client().receiveMode, 1);
    EXPECT_EQ(client().awaitedId, Client::kNoAwaitedId);
    // The message set aside went back behind the one still in the kit.
    pumpNetwork();
    // 106 was set aside during the wait and is handled after 107.
    EXPECT_EQ(processed->ids, (std::vector<int>{50, 107, 106}));
}

TEST_F(ClientDispatch, DisconnectionNoticesAreNotSetAsideDuringAReceiveWait)
{
    client().receiveMode = 2;
    client().awaitedId = 48;
    arrive({106});
    // The close arrives while the client waits for 48. It is processed as 21 without ending the
    // wait, and 106 stays in the peer.
    server.Close(address, 2);
    ASSERT_TRUE(pumpUntil([this] { return client().connectionState == 0; }));
    EXPECT_EQ(client().receiveMode, 2);
    EXPECT_EQ(processed->ids, (std::vector<int>{21}));
    EXPECT_EQ(client().peer->GetWaitingPacketCount(), 1u);
}

TEST_F(ClientDispatch, AMessageThatWaitsIsTriedFirstInTheNextFrame)
{
    // 120 asks to be tried later, and 108 behind it is still handled in the same frame.
    handlers.set(120, WaitsForAttempts);
    arrive({120, 108});
    pumpNetwork();
    EXPECT_EQ(processed->ids, (std::vector<int>{108}));
    EXPECT_EQ(queuedIds(), (std::vector<uint8_t>{120}));

    arrive({101});
    pumpNetwork();
    // In the next frame, 120 is tried on its second attempt before 101 is taken from the peer.
    EXPECT_EQ(processed->ids, (std::vector<int>{108, 120, 101}));
    EXPECT_EQ(g_attempts, (std::vector<std::pair<int, int>>{{120, 1}, {120, 2}}));
    EXPECT_TRUE(client().receiveQueue.empty());

    // A later message starts afresh, whatever entry it is copied into.
    arrive({120});
    pumpNetwork();
    EXPECT_EQ(g_attempts.back(), (std::pair<int, int>{120, 1}));
    EXPECT_EQ(queuedIds(), (std::vector<uint8_t>{120}));
}

TEST_F(ClientDispatch, TwoWaitingMessagesKeepTheirOrder)
{
    // Both waiting messages need three attempts, so after two pumps only 108 has been processed,
    // and the pair keeps its arrival order.
    g_waitUntilAttempt = 3;
    handlers.set(102, WaitsForAttempts);
    handlers.set(104, WaitsForAttempts);
    arrive({102, 108, 104});
    pumpNetwork();
    pumpNetwork();
    EXPECT_EQ(processed->ids, (std::vector<int>{108}));
    EXPECT_EQ(queuedIds(), (std::vector<uint8_t>{102, 104}));
    arrive({101});
    pumpNetwork();
    EXPECT_EQ(processed->ids, (std::vector<int>{108, 102, 104, 101}));
}

TEST_F(ClientDispatch, AHandlerThatDisconnectsDropsTheRestWithoutAReportForItself)
{
    handlers.set(120, WaitsForAttempts);
    handlers.set(119, Disconnects);
    // 120 waits in the queue across frames. 119 disconnects during the pass, so 101 and 102 after
    // it and the waiting 120 are dropped.
    g_waitUntilAttempt = 5;
    arrive({120});
    pumpNetwork();
    arrive({108, 119, 101, 102});
    pumpNetwork();
    EXPECT_EQ(processed->ids, (std::vector<int>{108}));
    EXPECT_EQ(client().peer, nullptr);
    EXPECT_FALSE(client().stopFlag);
    EXPECT_TRUE(client().receiveQueue.empty());
    // 119 is counted even though no processed event is raised for it; 101 and the unfinished 120
    // are not counted.
    EXPECT_EQ(client().traffic.Received().byId[119].messages, 1u);
    EXPECT_EQ(client().traffic.Received().byId[101].messages, 0u);
    EXPECT_EQ(client().traffic.Received().byId[120].messages, 0u);
}

TEST_F(ClientDispatch, AHandlerThatStopsThePassDropsWhatWaitsAndLaterMessagesArrive)
{
    handlers.set(119, StopsThePass);
    arrive({119, 101});
    // ReceivePackets queues 119 and 101, and 102 reaches the peer afterwards. When DispatchPackets
    // runs 119, the stop drops 101 and the 102 still in the peer, processes none of them and
    // clears the flag.
    client().ReceivePackets();
    arrive({102});
    client().DispatchPackets();
    EXPECT_EQ(processed->ids, (std::vector<int>{}));
    EXPECT_FALSE(client().stopFlag);
    EXPECT_EQ(client().peer->GetWaitingPacketCount(), 0u);

    // After the stop, a new message is processed as usual.
    arrive({103});
    pumpNetwork();
    EXPECT_EQ(processed->ids, (std::vector<int>{103}));
}

// A handler that fails on its message, or refuses it as unusable, loses
// only that message: it is not counted, nobody is told it was processed (a
// screen waiting for its id would take it for done), and it is not tried
// again.
TEST_F(ClientDispatch, AMessageItsHandlerFailsOnOrRefusesIsDroppedUntold)
{
    struct Case {
        const char* what;
        MessageHandler handler;
        const char* logged;
    };
    const Case cases[] = {
        {"throws", Throws, "Message 105 dropped: broken field"},
        {"refuses", Refuses, "refused 105"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        handlers.set(105, test.handler);
        processed->ids.clear();
        g_attempts.clear();
        // Taken as a baseline because the loop runs once per case.
        const uint32_t counted = client().traffic.Received().byId[105].messages;
        engine::testing::LogCapture log;
        arrive({108, 105, 101});
        pumpNetwork();
        EXPECT_EQ(processed->ids, (std::vector<int>{108, 101}));
        EXPECT_EQ(client().traffic.Received().byId[105].messages, counted);
        EXPECT_TRUE(client().receiveQueue.empty());
        // A second pump must not call the handler again, so there is still one attempt.
        pumpNetwork();
        EXPECT_EQ(g_attempts.size(), 1u);
        size_t reports = 0;
        for (const std::string& line : log.lines())
            reports += line.find(test.logged) != std::string::npos;
        EXPECT_EQ(reports, 1u);
    }
}

// A "modifier erased" for an item that never comes waits for it, frame
// after frame; messages like it are kept up to a bound in count and in age.
class WaitingMessages : public ClientDispatch {
protected:
    // One "modifier erased" per item id, queued as received.
    void queueErased(uint32_t firstItem, uint32_t count)
    {
        // One message per item, all with modifier 3 and one level.
        for (uint32_t item = firstItem; item < firstItem + count; ++item) {
            ModifierErasedMessage erased;
            erased.modifierId = 3;
            erased.levels = 1;
            erased.itemId = item;
            netkit::BitStream out;
            erased.Write(out);
            // Pushed straight into the queue without the network, so thousands can be queued at
            // once.
            client().receiveQueue.push_back(std::make_unique<PacketQueueEntry>(out.GetData(), out.GetNumberOfBytesUsed()));
        }
    }
    uint32_t queuedItem(size_t index)
    {
        ModifierErasedMessage erased;
        netkit::BitStream& stream = client().receiveQueue.at(index)->stream;
        // Skips the id byte before reading the body, and yields 0 if the body cannot be read.
        stream.SetReadOffset(8);
        return erased.Read(stream) ? erased.itemId : 0;
    }
    size_t linesWith(const engine::testing::LogCapture& log, const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : log.lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(WaitingMessages, PastTwoThousandAndFortyEightTheOldestGoWithOneLogLine)
{
    engine::testing::LogCapture log;
    // 2148 messages, 100 over the bound of 2048. The oldest 100, items 1 to 100, go, which leaves
    // items 101 to 2148.
    queueErased(1, 2048 + 100);
    client().DispatchPackets();
    ASSERT_EQ(client().receiveQueue.size(), 2048u);
    EXPECT_EQ(queuedItem(0), 101u);
    EXPECT_EQ(queuedItem(2047), 2148u);
    EXPECT_EQ(linesWith(log, "100 waiting messages dropped"), 1u);

    // Held at the bound, they are tried again and nothing more goes.
    client().DispatchPackets();
    EXPECT_EQ(client().receiveQueue.size(), 2048u);
    EXPECT_EQ(linesWith(log, "waiting messages dropped"), 1u);
}

TEST_F(WaitingMessages, AMessageThatWaitedOverSixtySecondsOfTheGameClockGoes)
{
    engine::testing::LogCapture log;
    // Item 1 is queued at clock 1000 and item 2 at 61000. Exactly 60000 ms is not over the limit,
    // so both stay.
    client().gameClock = 1000;
    queueErased(1, 1);
    client().DispatchPackets();
    client().gameClock += 60000;
    queueErased(2, 1);
    client().DispatchPackets();
    ASSERT_EQ(client().receiveQueue.size(), 2u);
    EXPECT_EQ(linesWith(log, "waiting messages dropped"), 0u);

    // One millisecond more takes item 1 over 60 seconds. Only item 1 goes, with one summary line.
    client().gameClock += 1;
    client().DispatchPackets();
    ASSERT_EQ(client().receiveQueue.size(), 1u);
    EXPECT_EQ(queuedItem(0), 2u);
    EXPECT_EQ(linesWith(log, "1 waiting messages dropped: 1 waited over 60 s"), 1u);
}

TEST_F(ClientDispatch, EnvironmentUpdatesReachTheNightAndTheInterfacesSky)
{
    // Set to a nonzero value so that the reset to 0 by the sky-box update can be seen.
    client().interface.skyTransitionTime = 5.0f;
    const float factors[3] = {0.75f, 0.5f, 0.25f};
    netkit::BitStream night;
    WriteNightEnvironmentUpdate(night, factors);
    ASSERT_TRUE(server.Send(night, address));
    netkit::BitStream skyBox;
    WriteSkyBoxEnvironmentUpdate(skyBox, false, 17);
    ASSERT_TRUE(server.Send(skyBox, address));
    ASSERT_TRUE(pumpUntil([this] { return processed->ids.size() == 2; }));

    EXPECT_EQ(processed->ids, (std::vector<int>{kEnvironmentUpdateId, kEnvironmentUpdateId}));
    // The test treats environment 0 as the night environment and casts it directly.
    const auto* nightEnvironment = static_cast<NightEnvironment*>(client().worldManager.GetEnvironment(0));
    EXPECT_EQ(nightEnvironment->factors[0], 0.75f);
    EXPECT_EQ(nightEnvironment->factors[1], 0.5f);
    EXPECT_EQ(nightEnvironment->factors[2], 0.25f);
    // A new sky restarts the fade.
    EXPECT_EQ(client().interface.skyTransitionTime, 0.0f);
    EXPECT_EQ(client().traffic.Received().byId[kEnvironmentUpdateId].messages, 2u);
}

using DispatcherActions = ClientFixture;

TEST_F(DispatcherActions, TheDispatcherActsOnItsOwnIdsAndCountsTheRest)
{
    Client& client = makeClient();
    DlgWrk::MenuDataGameMain panel;
    DlgWrk::MenuDataGameMainInstance = &panel;
    client.gameClock = 4440;
    client.interface.weaponAnswerPending = 1;
    // A clan with id 5 is stored first, so the inner message for clan 5 has a record to update.
    auto known = std::make_unique<Clan>();
    known->id = 5;
    known->name = "Rust";
    Clan* clan = client.worldManager.GetClans().Store(std::move(known));

    auto queue = [&client](netkit::BitStream stream) {
        client.receiveQueue.push_back(
            std::make_unique<PacketQueueEntry>(stream.GetData(), stream.GetNumberOfBytesUsed()));
    };
    netkit::BitStream text = dispatchMessage(51);
    BitStreamWriteString(text, "salt of the day");
    queue(text);
    queue(dispatchMessage(123));
    const float nightFactors[3] = {0.5f, 0.25f, 0.125f};
    netkit::BitStream night;
    WriteNightEnvironmentUpdate(night, nightFactors);
    queue(night);
    ClanInnerMessage members;
    members.clanId = 5;
    members.value = 9;
    netkit::BitStream clanInner;
    members.Write(clanInner);
    queue(clanInner);
    // Ids with no action of their own, including 0 and 255, followed by an empty stream.
    for (uint8_t id : {146, 99, 0, 255})
        queue(dispatchMessage(id));
    queue(netkit::BitStream());
    ProcessedIds processed(client);
    client.DispatchPackets();
    DlgWrk::MenuDataGameMainInstance = nullptr;

    // Every entry is reported, in queue order. The night update reports as 131, the clan inner
    // message as 135, and the empty stream as 0.
    EXPECT_EQ(processed.ids, (std::vector<int>{51, 123, 131, 135, 146, 99, 0, 255, 0}));
    EXPECT_EQ(client.serverText, "salt of the day");
    EXPECT_EQ(client.interface.weaponAnswerPending, 0);
    const auto* nightEnvironment = static_cast<NightEnvironment*>(client.worldManager.GetEnvironment(0));
    EXPECT_EQ(nightEnvironment->factors[2], 0.125f);
    EXPECT_EQ(clan->value, 9);
    EXPECT_EQ(panel.lastAliveTime, 4440);
    EXPECT_EQ(client.traffic.Received().byId[99].messages, 1u);
    // The message with id 0 and the empty stream are both counted under id 0.
    EXPECT_EQ(client.traffic.Received().byId[0].messages, 2u);
    EXPECT_TRUE(client.receiveQueue.empty());
}
