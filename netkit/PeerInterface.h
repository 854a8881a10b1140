#pragma once

#include "netkit/BitStream.h"
#include "netkit/Packet.h"
#include "netkit/PacketPriority.h"
#include "netkit/PluginInterface.h"
#include "netkit/Statistics.h"
#include "netkit/SystemAddress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _ENetEvent;
struct _ENetHost;
struct _ENetPacket;
struct _ENetPeer;

namespace netkit {

using TimeMS = uint32_t;

// Where a peer listens: a port (0 for any free one) on one local IPv4
// address (empty for all of them).
struct SocketDescriptor {
    SocketDescriptor() = default;
    SocketDescriptor(uint16_t localPort, const char* localAddress)
        : port(localPort)
        , hostAddress(localAddress ? localAddress : "")
    {
    }

    uint16_t port = 0;
    std::string hostAddress;
};

enum StartupResult {
    STARTED,
    ALREADY_STARTED,
    INVALID_SOCKET_DESCRIPTORS,
    INVALID_MAX_CONNECTIONS,
    SOCKET_FAILED_TO_BIND,
    STARTUP_OTHER_FAILURE,
};

enum ConnectionAttemptResult {
    CONNECTION_ATTEMPT_STARTED,
    INVALID_PARAMETER,
    CANNOT_RESOLVE_DOMAIN_NAME,
    ALREADY_CONNECTED_TO_ENDPOINT,
    CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
};

enum ConnectionState { IS_CONNECTING, IS_CONNECTED, IS_DISCONNECTING, IS_NOT_CONNECTED };

// Startup's default: no particular priority asked for.
inline constexpr int kDefaultThreadPriority = -99999;

// One endpoint of the kit: connects out (client), takes connections in
// (server), or both, on one ENet host.
//
// Its network thread owns the ENet host and services it at least every 5 ms.
// Received messages and the connection notices (MessageIdentifiers.h) wait
// in a queue for Receive; sends wait in a queue for the thread. Every public
// operation may be called from any thread; none of them blocks on the
// network except Shutdown (for at most its block duration) and Connect (while
// it resolves a host name).
//
// Every message travels reliably and in order on one channel, whatever
// priority, reliability or channel a call names.
class PeerInterface {
public:
    static PeerInterface* GetInstance();
    static void DestroyInstance(PeerInterface* peer);

    PeerInterface();
    // Shuts down at once when still running.
    ~PeerInterface();

    PeerInterface(const PeerInterface&) = delete;
    PeerInterface& operator=(const PeerInterface&) = delete;

    // Opens the socket and starts the network thread. At most maxConnections
    // connections in and out together. The thread priority is not used here.
    StartupResult Startup(unsigned maxConnections, const SocketDescriptor& socketDescriptor,
                          int threadPriority = kDefaultThreadPriority);
    bool IsActive() const;
    // Sends what is queued, tells every connected system that we close, waits
    // at most blockDuration ms for them, then stops the thread and closes the
    // socket. Packets not yet received are dropped; plug-ins are not called
    // any more.
    void Shutdown(unsigned blockDuration, uint8_t orderingChannel = 0,
                  PacketPriority disconnectionNotificationPriority = LOW_PRIORITY);

    // Server side. No incoming connection is taken until this allows some;
    // the ones over the limit get ID_NO_FREE_INCOMING_CONNECTIONS.
    void SetMaximumIncomingConnections(unsigned numberAllowed);
    unsigned GetMaximumIncomingConnections() const;
    // What a connecting system must offer; empty by default.
    void SetIncomingPassword(const char* passwordData, int passwordDataLength);
    // Dotted IPv4 addresses; a banned system gets ID_CONNECTION_BANNED.
    void AddToBanList(const char* ip);
    void RemoveFromBanList(const char* ip);
    bool IsBanned(const char* ip) const;

    // Starts a connection attempt; the outcome arrives as a packet:
    // ID_CONNECTION_REQUEST_ACCEPTED, or ID_CONNECTION_ATTEMPT_FAILED when not
    // accepted within attempts x interval, or the refusal of the server.
    // timeoutTime 0 takes the one of SetTimeoutTime.
    ConnectionAttemptResult Connect(const char* host, uint16_t remotePort, const char* passwordData,
                                    int passwordDataLength, unsigned connectionSocketIndex = 0,
                                    unsigned sendConnectionAttemptCount = 12,
                                    unsigned timeBetweenSendConnectionAttemptsMS = 500, TimeMS timeoutTime = 0);
    // With a notification the remote system gets ID_DISCONNECTION_NOTIFICATION
    // and the reason byte after everything sent before; without, it is left
    // to find out by its time-out. No notice comes back to this side.
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t orderingChannel = 0,
                         PacketPriority disconnectionNotificationPriority = LOW_PRIORITY, uint8_t reason = 0);

    // How long a connected system may stay silent before the connection is
    // lost; UNASSIGNED_SYSTEM_ADDRESS sets it for every connection, present
    // and future. 0 keeps ENet's own time-out.
    void SetTimeoutTime(TimeMS timeMS, const SystemAddress& target);
    // Accepted for the callers' sake: ENet pings idle connections itself, and
    // no message travels unreliably.
    void SetOccasionalPing(bool doPing);
    void SetUnreliableTimeout(TimeMS timeoutMS);

    // The plug-in must outlive its attachment. Not to be called from a
    // plug-in's own hook.
    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // Copies the stream's bytes (its bits rounded up to whole bytes) and
    // queues them for the system, or with broadcast for every connected
    // system but that one (so for all with UNASSIGNED_SYSTEM_ADDRESS).
    // Returns 0 when nothing was queued (not running, empty stream, no such
    // connected system, or a first byte in the kit's control range), else a
    // send number (forceReceiptNumber when given).
    uint32_t Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                  char orderingChannel, const SystemAddress& systemAddress, bool broadcast,
                  uint32_t forceReceiptNumber = 0);

    // The oldest waiting packet, or null at once when there is none.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // Returns a packet from Receive to the waiting queue, at its head or tail.
    void PushBackPacket(Packet* packet, bool pushAtHead);
    size_t GetWaitingPacketCount() const;

    // The system of connection slot index, UNASSIGNED_SYSTEM_ADDRESS when the
    // slot is free.
    SystemAddress GetSystemAddressFromIndex(unsigned index) const;
    ConnectionState GetConnectionState(const SystemAddress& systemAddress) const;
    // Milliseconds of the last and the smoothed round trip; -1 when not
    // connected.
    int GetLastPing(const SystemAddress& systemAddress) const;
    int GetAveragePing(const SystemAddress& systemAddress) const;
    // False when not connected to the system.
    bool GetStatistics(const SystemAddress& systemAddress, Statistics& statistics) const;
    // The local address and port the socket is bound to.
    SystemAddress GetMyBoundAddress() const;

private:
    struct Connection;
    struct Command;
    enum class CommandKind { Connect, Send, Close, Timeout, Shutdown };
    using Clock = std::chrono::steady_clock;

    // Network thread.
    void Run();
    void RunCommands();
    void RunCommand(Command& command);
    void HandleEvent(const _ENetEvent& event);
    void HandleConnect(_ENetPeer* peer, uint32_t data);
    void HandleReceive(_ENetPeer* peer, _ENetPacket* packet);
    void HandleControl(Connection& connection, const uint8_t* data, size_t length);
    void HandleDisconnect(_ENetPeer* peer, uint32_t data);
    void CheckDeadlines();
    void UpdateFigures();
    void EmitRecords();
    void Wait(int timeoutMs);
    void CloseAtShutdown();
    void Accepted(Connection& connection);
    void Deliver(Connection& connection, const uint8_t* data, size_t length, bool notice);
    void Notice(Connection& connection, uint8_t id, int reasonByte = -1);
    void Release(Connection& connection);
    void Record(Connection& connection, bool sent, bool notice, uint8_t id, uint32_t bits);

    // Under the mutex.
    Connection* Find(const SystemAddress& address) const;
    // Queues a command and wakes the thread; fill it in before unlocking.
    Command& Push(CommandKind kind);

    mutable std::mutex _mutex;
    _ENetHost* _host = nullptr;
    int _wakeFd = -1;
    std::thread _thread;
    bool _running = false;
    bool _stopping = false;
    Clock::time_point _stopDeadline;
    Clock::time_point _startTime;
    SystemAddress _boundAddress;

    std::vector<std::unique_ptr<Connection>> _slots;
    std::vector<Command> _commands;
    std::deque<Packet*> _incoming;
    unsigned _maxIncoming = 0;
    std::string _incomingPassword;
    std::vector<std::string> _banList;
    TimeMS _defaultTimeout = 0;
    uint32_t _sendNumber = 0;

    std::mutex _pluginMutex;
    std::vector<PluginInterface*> _plugins;
    std::atomic<size_t> _pluginCount{0};
    // Filled by the network thread under the mutex while plug-ins are
    // attached, handed to them outside it.
    std::vector<PacketRecord> _records;
    std::vector<PacketRecord> _emitting;
};

} // namespace netkit
