#pragma once

#include "netkit/BitStream.h"
#include "netkit/PeerInterface.h"
#include "netkit/SystemAddress.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An in-process game server on 127.0.0.1 that speaks through netkit as the
// real one does, scripted by the test. Its own thread takes every packet the
// peer receives (the kit's notices of clients coming and going included),
// records it, and runs the reply script of its id. Tests wait for what they
// expect with a deadline; nothing here sleeps a fixed time.
class GameTestServer {
public:
    // A message or notice as the server received it.
    struct Message {
        netkit::SystemAddress client;
        std::vector<uint8_t> bytes;

        uint8_t Id() const { return bytes.empty() ? 0 : bytes[0]; }
        // The whole message, read offset at its first bit (the id).
        netkit::BitStream Stream() const;
        // The body read with the message's own record; false when the id
        // is another or the body does not read.
        template <typename Record>
        bool Read(Record& record) const
        {
            if (Id() != Record::kId)
                return false;
            netkit::BitStream body = Stream();
            body.SetReadOffset(8);
            return record.Read(body);
        }
    };

    // Runs on the server's thread; may send, close and read the record.
    using Reply = std::function<void(GameTestServer& server, const Message& message)>;
    using Condition = std::function<bool(const std::vector<Message>& messages)>;

    static constexpr std::chrono::milliseconds kDefaultWait{10000};

    explicit GameTestServer(std::string password, unsigned maxClients = 4);
    ~GameTestServer();

    GameTestServer(const GameTestServer&) = delete;
    GameTestServer& operator=(const GameTestServer&) = delete;

    // Binds the port (0: a free one) on 127.0.0.1 and starts taking clients.
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return _port; }
    const std::string& Password() const { return _password; }

    // Clients beyond the limit are refused as full (0 refuses everyone);
    // clients from a banned address as banned. Wrong passwords are refused
    // always.
    void SetMaximumClients(unsigned maxClients);
    void Ban(const std::string& ip);

    // The reply to every later message with this id; an empty one removes it.
    void OnMessage(uint8_t id, Reply reply);

    // Everything received so far, in order of arrival (the newest part of it
    // under a record limit).
    std::vector<Message> Messages() const;
    // For a server that runs for long: from now on the record holds at most
    // twice `limit` messages and twice `bytes` bytes of them; past either,
    // the oldest go until it holds no more than `limit` and `bytes`. 0, the
    // start, bounds nothing.
    void SetRecordLimit(size_t limit, size_t bytes = 0);
    // The messages received after the first `seen` of all received since
    // the start; `seen` becomes the number received. Those the record no
    // longer holds are counted in `missed`.
    std::vector<Message> MessagesAfter(size_t& seen, size_t* missed = nullptr) const;
    // True as soon as more than `seen` messages have been received since
    // the start, false when the deadline (scaled) passes first.
    bool WaitForMoreThan(size_t seen, std::chrono::milliseconds deadline = kDefaultWait) const;
    std::vector<Message> MessagesWithId(uint8_t id) const;
    // True as soon as the condition holds for the record, false when the
    // deadline (scaled by the run's factor) passes first.
    bool WaitUntil(const Condition& condition, std::chrono::milliseconds deadline = kDefaultWait) const;
    // The first message with the id received since the start (or after
    // `skip` earlier ones with that id).
    bool WaitForMessage(uint8_t id, Message* message = nullptr, size_t skip = 0,
                        std::chrono::milliseconds deadline = kDefaultWait) const;
    bool WaitForCount(uint8_t id, size_t count, std::chrono::milliseconds deadline = kDefaultWait) const;
    // The same message read with its record: false when it does not come or
    // does not read.
    template <typename Record>
    bool WaitForRequest(Record& record, size_t skip = 0, std::chrono::milliseconds deadline = kDefaultWait) const
    {
        Message message;
        return WaitForMessage(Record::kId, &message, skip, deadline) && message.Read(record);
    }
    // The first client whose connection was accepted.
    bool WaitForClient(netkit::SystemAddress* client = nullptr,
                       std::chrono::milliseconds deadline = kDefaultWait) const;
    // Clients connected now.
    std::vector<netkit::SystemAddress> Clients() const;

    // Any stream, as the real server would send it.
    bool Send(const netkit::BitStream& stream, const netkit::SystemAddress& client);
    bool SendToAll(const netkit::BitStream& stream);
    // Closes the client's connection; it receives the notice with the reason
    // after everything sent before.
    void Close(const netkit::SystemAddress& client, uint8_t reason);
    // Drops the host without a word to anyone: clients find out by their
    // time-out.
    void Vanish();
    // Closes every client politely and stops.
    void Stop();

    netkit::PeerInterface& Peer() { return *_peer; }

private:
    void Pump();

    std::string _password;
    unsigned _maxClients;
    unsigned _slots = 0;
    uint16_t _port = 0;
    std::unique_ptr<netkit::PeerInterface> _peer;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<Message> _messages;
    // Messages received since the start, those gone from the record among
    // them, the record's bytes, and its bounds (0: none).
    size_t _received = 0;
    size_t _forgotten = 0;
    size_t _recordBytes = 0;
    size_t _recordLimit = 0;
    size_t _recordByteLimit = 0;
    std::vector<netkit::SystemAddress> _clients;
    std::map<uint8_t, Reply> _replies;
    bool _stop = false;
    std::thread _pump;
};
