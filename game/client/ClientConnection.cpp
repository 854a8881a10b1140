#include "game/client/Client.h"

#include "game/client/CustomPacketLogger.h"
#include "game/client/EntityMessages.h"
#include "game/base/LogSwitch.h"
#include "game/client/MessageHandlers.h"
#include "game/model/Entity.h"
#include "game/model/EntityStorage.h"

#include "engine/base/Log.h"
#include "netkit/BitStream.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

constexpr unsigned kMaxConnections = 1;
constexpr netkit::TimeMS kTimeoutMs = 35000;
constexpr unsigned kConnectionAttempts = 12;
constexpr unsigned kAttemptIntervalMs = 500;
constexpr netkit::TimeMS kUnreliableTimeoutMs = 5000;
constexpr unsigned kShutdownBlockMs = 300;
constexpr int kMessageProcessed = 41;
// Entries kept for reuse, enough for a busy frame; only those of small
// messages, whose copy needs no block of its own.
constexpr size_t kMaxSpareEntries = 4096;
constexpr uint32_t kMaxSpareMessageBytes = 64;
// How many messages ahead of the one in hand its entity's index slot and
// fields are brought into the cache: in a large world the entities of a
// batch lie far apart in memory.
constexpr size_t kHolderAhead = 8;
// Bounds of the messages kept for a later frame (an entity not yet here, one
// still playing out its action): far beyond what a game keeps waiting, near
// enough that messages for entities that never come cost neither memory nor
// a frame's time. Past them the oldest go.
constexpr size_t kRetainedLimit = 2048;
constexpr int32_t kRetainedAgeMs = 60000;

// Ends the kit's side: tells the server, waits briefly, frees the peer.
void ClosePeer(netkit::PeerInterface*& peer)
{
    if (!peer)
        return;
    peer->CloseConnection(peer->GetSystemAddressFromIndex(0), true, 0, netkit::LOW_PRIORITY);
    peer->Shutdown(kShutdownBlockMs, 0, netkit::LOW_PRIORITY);
    netkit::PeerInterface::DestroyInstance(peer);
    peer = nullptr;
}

uint8_t MessageId(const netkit::Packet& packet)
{
    return packet.length > 0 ? packet.data[0] : 0;
}

// Reads what the handlers read first of an entity (its own fields and an
// active's place), for the cache only: all entities of a pass read side by
// side, before any handler runs, wait for memory together rather than one
// after another.
uintptr_t ReadHandlerFields(const Entity& entity)
{
    return entity.GetFlags() + entity.GetHandle() + reinterpret_cast<uintptr_t>(entity.GetPrototype())
           + (entity.IsContained() ? 1 : 0);
}

} // namespace

bool ConnectClient()
{
    Client* client = GlobalClient;
    if (!client)
        return false;
    client->ClearPacketQueue();
    client->stopFlag = false;
    if (client->connectionState != 0)
        return true;

    // A peer left from an attempt that failed or a connection the server
    // closed goes first, with its thread and socket.
    ClosePeer(client->peer);
    netkit::PeerInterface* peer = netkit::PeerInterface::GetInstance();
    client->peer = peer;
    if (FindLogSwitch() != 0) {
        CustomPacketLogger& logger = GetCustomPacketLogger();
        logger.LogHeader();
        logger.SetPrefix("");
        logger.SetSuffix("\n");
        logger.SetNames(&client->messageNames);
        peer->AttachPlugin(&logger);
    }
    const ClientConfig& config = client->config;
    peer->Startup(kMaxConnections, netkit::SocketDescriptor(), config.threadPriority);
    peer->SetTimeoutTime(kTimeoutMs, netkit::UNASSIGNED_SYSTEM_ADDRESS);
    const netkit::ConnectionAttemptResult result = peer->Connect(
        config.address, config.port, config.connectionPassword.data(), static_cast<int>(config.connectionPassword.size()),
        0, kConnectionAttempts, kAttemptIntervalMs, 0);
    peer->SetOccasionalPing(true);
    peer->SetUnreliableTimeout(kUnreliableTimeoutMs);
    return result == netkit::CONNECTION_ATTEMPT_STARTED;
}

void Client::Disconnect()
{
    ClearPacketQueue();
    connectionState = 0;
    stopFlag = true;
    ClosePeer(peer);
    awaitedId = kNoAwaitedId;
    receiveMode = 1;
    interface.chatHistory.Save();
}

void Client::ClearPacketQueue()
{
    if (peer) {
        while (netkit::Packet* packet = peer->Receive())
            peer->DeallocatePacket(packet);
    }
    receiveQueue.clear();
}

void Client::ReceivePackets()
{
    if (!peer)
        return;
    while (netkit::Packet* packet = peer->Receive()) {
        const uint8_t id = MessageId(*packet);
        const bool awaited = receiveMode == 2 && id == awaitedId;
        if (receiveMode == 2 && !awaited && id != netkit::ID_DISCONNECTION_NOTIFICATION
            && id != netkit::ID_CONNECTION_LOST) {
            // Waits in the kit until the awaited answer is in.
            _setAside.push_back(packet);
            continue;
        }
        receiveQueue.push_back(TakeEntry(packet->data, packet->length));
        peer->DeallocatePacket(packet);
        if (awaited) {
            awaitedId = kNoAwaitedId;
            receiveMode = 1;
            break;
        }
    }
    // Behind whatever the kit still holds, in the order taken.
    for (netkit::Packet* packet : _setAside)
        peer->PushBackPacket(packet, false);
    _setAside.clear();
}

void Client::DispatchPackets()
{
    // The pass owns its entries: a handler that disconnects clears the
    // receive queue, not the message it is reading.
    _dispatching.swap(receiveQueue);
    _addressed.clear();
    for (const std::unique_ptr<PacketQueueEntry>& waiting : _dispatching) {
        netkit::BitStream& stream = waiting->stream;
        stream.ResetReadPointer();
        uint8_t id = 0;
        stream.ReadBits(&id, 8);
        waiting->addressedId = AddressedEntityId(id, stream);
        _addressed.push_back({static_cast<int32_t>(waiting->addressedId), id});
    }
    // The entities as the index has them now, all lookups side by side, so
    // that their cache misses overlap; the handlers look them up again, and
    // these serve only as hints of what to bring into the cache. Every one
    // is alive until the first handler runs.
    const EntityStorage& entities = worldManager.GetEntities();
    _addressedHints.clear();
    for (size_t i = 0; i < _addressed.size(); ++i) {
        EntityStorage::HolderFacts facts;
        const Entity* hint = nullptr;
        if (entities.GetHolderFacts(_addressed[i].serverId, facts)) {
            // The walk handler drops a contained robot's walk on the index's
            // facts alone: that robot is not needed.
            const bool decidedOnFacts = facts.contained && _addressed[i].messageId == RobotWalkMessage::kId;
            hint = decidedOnFacts ? nullptr : facts.entity;
        }
        _addressedHints.push_back(hint);
    }
    uintptr_t read = 0;
    for (const Entity* entity : _addressedHints) {
        if (entity)
            read += ReadHandlerFields(*entity);
    }
    [[maybe_unused]] static volatile uintptr_t s_read;
    s_read = read;
    size_t tooOld = 0;
    for (size_t i = 0; i < _dispatching.size(); ++i) {
        if (i + kHolderAhead < _addressed.size()) {
            entities.PrefetchIdSlot(_addressed[i + kHolderAhead].serverId);
            EntityStorage::PrefetchEntity(_addressedHints[i + kHolderAhead]);
        }
        PacketQueueEntry& entry = *_dispatching[i];
        ++entry.attempts;
        entry.stream.ResetReadPointer();
        uint8_t id = 0;
        entry.stream.ReadBits(&id, 8);

        Handled outcome = Handled::kDone;
        if (MessageHandler handler = GetMessageHandler(id)) {
            try {
                outcome = handler(*this, entry);
            } catch (const std::exception& exception) {
                engine::log("Message %d dropped: %s", id, exception.what());
                outcome = Handled::kRefused;
            } catch (const char* text) {
                engine::log("Message %d dropped: %s", id, text ? text : "");
                outcome = Handled::kRefused;
            } catch (...) {
                engine::log("Message %d dropped: its handler failed", id);
                outcome = Handled::kRefused;
            }
        }
        if (outcome == Handled::kDone)
            traffic.CountReceived(id, entry.stream.GetNumberOfBitsUsed());
        // A handler disconnected or started a teleportation.
        if (stopFlag) {
            DropDispatchPass();
            return;
        }
        // A refused message goes untold: whoever waits for its id waits on
        // for one that is whole.
        if (outcome == Handled::kRefused) {
            ReturnEntry(_dispatching[i]);
        } else if (outcome == Handled::kDone) {
            ReturnEntry(_dispatching[i]);
            Notify(kMessageProcessed, id, 0);
            if (stopFlag) {
                DropDispatchPass();
                return;
            }
        } else if (entry.attempts > 1 && gameClock - entry.retainedSince > kRetainedAgeMs) {
            ++tooOld;
            ReturnEntry(_dispatching[i]);
        } else {
            if (entry.attempts == 1)
                entry.retainedSince = gameClock;
            _retained.push_back(std::move(_dispatching[i]));
        }
    }
    _dispatching.clear();
    const size_t tooMany = _retained.size() > kRetainedLimit ? _retained.size() - kRetainedLimit : 0;
    if (tooMany > 0) {
        for (size_t i = 0; i < tooMany; ++i)
            ReturnEntry(_retained[i]);
        _retained.erase(_retained.begin(), _retained.begin() + static_cast<std::ptrdiff_t>(tooMany));
    }
    if (tooOld > 0 || tooMany > 0)
        engine::log("%zu waiting messages dropped: %zu waited over %d s, %zu more than %zu waited", tooOld + tooMany,
                    tooOld, kRetainedAgeMs / 1000, tooMany, kRetainedLimit);
    // The kept messages go first in the next frame, before those received then.
    for (auto& later : receiveQueue)
        _retained.push_back(std::move(later));
    receiveQueue.swap(_retained);
    _retained.clear();
}

std::unique_ptr<PacketQueueEntry> Client::TakeEntry(const uint8_t* data, uint32_t length)
{
    if (_spareEntries.empty())
        return std::make_unique<PacketQueueEntry>(data, length);
    std::unique_ptr<PacketQueueEntry> entry = std::move(_spareEntries.back());
    _spareEntries.pop_back();
    entry->Assign(data, length);
    return entry;
}

void Client::ReturnEntry(std::unique_ptr<PacketQueueEntry>& entry)
{
    if (_spareEntries.size() < kMaxSpareEntries && entry->stream.GetNumberOfBytesUsed() <= kMaxSpareMessageBytes)
        _spareEntries.push_back(std::move(entry));
    else
        entry.reset();
}

void Client::DropDispatchPass()
{
    stopFlag = false;
    _dispatching.clear();
    _retained.clear();
    ClearPacketQueue();
}

void Client::Send(const netkit::BitStream& stream)
{
    const uint32_t bits = stream.GetNumberOfBitsUsed();
    if (connectionState == 0 || bits == 0 || !peer)
        return;
    peer->Send(&stream, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, netkit::UNASSIGNED_SYSTEM_ADDRESS, true);
    traffic.CountSent(stream.GetData()[0], bits);
}
