#include "tests/support/GameTestServer.h"

#include "tests/support/TestTime.h"

#include "netkit/MessageIdentifiers.h"

#include <algorithm>

namespace {

// Long enough for every client to hear that the server closes.
constexpr unsigned kStopWaitMs = 1000;
// How long the server's thread rests when nothing has arrived.
constexpr auto kIdleWait = std::chrono::milliseconds(1);

} // namespace

netkit::BitStream GameTestServer::Message::Stream() const
{
    return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

GameTestServer::GameTestServer(std::string password, unsigned maxClients)
    : _password(std::move(password))
    , _maxClients(maxClients)
    , _peer(std::make_unique<netkit::PeerInterface>())
{
}

GameTestServer::~GameTestServer()
{
    Stop();
}

bool GameTestServer::Start(uint16_t port)
{
    // A few spare slots, so that clients over the limit hear that it is full.
    _slots = std::max(_maxClients, 1u) + 4;
    // With the default 4 clients the peer gets 8 slots; with a limit of 0 it still gets 1 + 4 = 5.
    if (_peer->Startup(_slots, netkit::SocketDescriptor(port, "127.0.0.1")) != netkit::STARTED)
        return false;
    _peer->SetMaximumIncomingConnections(_maxClients);
    _peer->SetIncomingPassword(_password.data(), static_cast<int>(_password.size()));
    // With port 0 the system picks a free port; the bound one is read back for Port().
    _port = _peer->GetMyBoundAddress().port;
    // Started last, once the peer is up and configured, since the pump calls Receive at once.
    _pump = std::thread(&GameTestServer::Pump, this);
    return true;
}

void GameTestServer::SetMaximumClients(unsigned maxClients)
{
    _maxClients = maxClients;
    _peer->SetMaximumIncomingConnections(maxClients);
}

void GameTestServer::Ban(const std::string& ip)
{
    _peer->AddToBanList(ip.c_str());
}

void GameTestServer::OnMessage(uint8_t id, Reply reply)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty function erases the entry, so later messages with that id get no reply.
    if (reply)
        _replies[id] = std::move(reply);
    else
        _replies.erase(id);
}

std::vector<GameTestServer::Message> GameTestServer::Messages() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _messages;
}

void GameTestServer::SetRecordLimit(size_t limit, size_t bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _recordLimit = limit;
    _recordByteLimit = bytes;
}

std::vector<GameTestServer::Message> GameTestServer::MessagesAfter(size_t& seen, size_t* missed) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // With 10 received, 4 forgotten and seen 2: first is 4, missed is 2, and the result is record
    // entries 0 to 5 (messages 4 to 9); seen becomes 10. A seen of 12 yields nothing and becomes
    // 10.
    const size_t first = std::max(seen, _forgotten);
    if (missed)
        *missed = first - std::min(seen, first);
    std::vector<Message> after;
    if (first < _received)
        after.assign(_messages.begin() + static_cast<std::ptrdiff_t>(first - _forgotten), _messages.end());
    seen = _received;
    return after;
}

bool GameTestServer::WaitForMoreThan(size_t seen, std::chrono::milliseconds deadline) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Compares against the count since the start, which trimming of the record never lowers.
    return _changed.wait_for(lock, engine::testing::scaled(deadline), [&] { return _received > seen; });
}

std::vector<GameTestServer::Message> GameTestServer::MessagesWithId(uint8_t id) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Message> matching;
    for (const Message& message : _messages) {
        if (message.Id() == id)
            matching.push_back(message);
    }
    return matching;
}

bool GameTestServer::WaitUntil(const Condition& condition, std::chrono::milliseconds deadline) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // The condition runs with the mutex held, so it must not call methods of this server that lock
    // it.
    return _changed.wait_for(lock, engine::testing::scaled(deadline), [&] { return condition(_messages); });
}

bool GameTestServer::WaitForMessage(uint8_t id, Message* message, size_t skip,
                                    std::chrono::milliseconds deadline) const
{
    return WaitUntil(
        [&](const std::vector<Message>& messages) {
            size_t seen = 0;
            for (const Message& candidate : messages) {
                // seen counts matches only: with skip 1 the first match is passed over and the
                // second returned.
                if (candidate.Id() != id || seen++ < skip)
                    continue;
                if (message)
                    *message = candidate;
                return true;
            }
            return false;
        },
        deadline);
}

bool GameTestServer::WaitForCount(uint8_t id, size_t count, std::chrono::milliseconds deadline) const
{
    return WaitUntil(
        [&](const std::vector<Message>& messages) {
            // Counts over the record as held, so messages trimmed by a record limit do not count.
            return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                                     [&](const Message& m) { return m.Id() == id; }))
                   >= count;
        },
        deadline);
}

bool GameTestServer::WaitForClient(netkit::SystemAddress* client, std::chrono::milliseconds deadline) const
{
    Message accepted;
    // The peer's own notice of an accepted connection, the first in the record.
    if (!WaitForMessage(netkit::ID_NEW_INCOMING_CONNECTION, &accepted, 0, deadline))
        return false;
    if (client)
        *client = accepted.client;
    return true;
}

std::vector<netkit::SystemAddress> GameTestServer::Clients() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _clients;
}

bool GameTestServer::Send(const netkit::BitStream& stream, const netkit::SystemAddress& client)
{
    // Channel 0, reliable and ordered, so streams reach the client in the order they were sent; a
    // zero return means the peer refused it.
    return _peer->Send(&stream, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, client, false) != 0;
}

bool GameTestServer::SendToAll(const netkit::BitStream& stream)
{
    return _peer->Send(&stream, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                       netkit::UNASSIGNED_SYSTEM_ADDRESS, true)
           != 0;
}

void GameTestServer::Close(const netkit::SystemAddress& client, uint8_t reason)
{
    _peer->CloseConnection(client, true, 0, netkit::LOW_PRIORITY, reason);
}

void GameTestServer::Vanish()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    // The pump is joined first, so no reply script can send while connections are dropped.
    if (_pump.joinable())
        _pump.join();
    // Every slot, also a client whose arrival the record has not seen yet.
    for (unsigned index = 0; index < _slots; ++index) {
        const netkit::SystemAddress client = _peer->GetSystemAddressFromIndex(index);
        // Closed with false, so no notice goes out; empty slots hold the unassigned address.
        if (!(client == netkit::UNASSIGNED_SYSTEM_ADDRESS))
            _peer->CloseConnection(client, false);
    }
    // A zero wait gives the peer no time to flush anything still queued.
    _peer->Shutdown(0);
}

void GameTestServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    if (_pump.joinable())
        _pump.join();
    // Unlike Vanish, waits up to kStopWaitMs so clients receive the disconnection notices.
    _peer->Shutdown(kStopWaitMs);
}

void GameTestServer::Pump()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The flag is read under the lock each turn, so Stop and Vanish end the loop within
            // one idle wait.
            if (_stop)
                return;
        }
        netkit::Packet* packet = _peer->Receive();
        if (!packet) {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait_for(lock, kIdleWait, [this] { return _stop; });
            continue;
        }
        Message message;
        message.client = packet->systemAddress;
        message.bytes.assign(packet->data, packet->data + packet->length);
        // The bytes were copied above, so the packet goes back to the peer before any script runs.
        _peer->DeallocatePacket(packet);

        Reply reply;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The client list changes before the reply runs, so a reply to a new connection finds
            // its client in Clients().
            switch (message.Id()) {
            case netkit::ID_NEW_INCOMING_CONNECTION:
                _clients.push_back(message.client);
                break;
            case netkit::ID_DISCONNECTION_NOTIFICATION:
            case netkit::ID_CONNECTION_LOST:
                _clients.erase(std::remove(_clients.begin(), _clients.end(), message.client), _clients.end());
                break;
            default:
                break;
            }
            const auto script = _replies.find(message.Id());
            // The reply is copied out under the lock and run without it, so it may call Send,
            // Messages or OnMessage itself.
            if (script != _replies.end())
                reply = script->second;
        }
        // Recorded only once its reply is out: a test that waits for the
        // message and then sends its own may rely on coming after the reply.
        if (reply)
            reply(*this, message);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _recordBytes += message.bytes.size();
            _messages.push_back(std::move(message));
            ++_received;
            // The oldest half at once, so that a long run moves each message
            // once at most.
            const bool tooMany = _recordLimit > 0 && _messages.size() >= 2 * _recordLimit;
            const bool tooLarge = _recordByteLimit > 0 && _recordBytes > 2 * _recordByteLimit;
            if (tooMany || tooLarge) {
                // With limit 100, trimming starts when the record reaches 200 messages and drops
                // the oldest 100; with a byte limit of 1000 it starts past 2000 bytes and drops
                // the oldest until at most 1000 remain. _forgotten grows by the number dropped,
                // which keeps MessagesAfter's offsets right.
                size_t gone = 0;
                while (gone < _messages.size()
                       && ((_recordLimit > 0 && _messages.size() - gone > _recordLimit)
                           || (_recordByteLimit > 0 && _recordBytes > _recordByteLimit))) {
                    _recordBytes -= _messages[gone].bytes.size();
                    ++gone;
                }
                _messages.erase(_messages.begin(), _messages.begin() + static_cast<std::ptrdiff_t>(gone));
                _forgotten += gone;
            }
        }
        // Notified after the lock is released; each waiter re-checks its own predicate.
        _changed.notify_all();
    }
}
