/*
 * Runs an ENet host on a thread of its own, behind a mutex-guarded, message-oriented peer API.
 * Application threads never touch ENet. They queue Commands with Push, which wakes the thread
 * through an eventfd, and they read the state the thread keeps in the Connections held in _slots.
 * Each pass of Run executes the queued commands, services up to kEventsPerPass ENet events, checks
 * handshake deadlines, refreshes the figures, flushes, and hands recorded traffic to plugins. A
 * connection moves from Connecting (outgoing) or AwaitingPassword (incoming) to Connected once the
 * password and accepted frames have been exchanged, and its messages and notices collect in
 * _incoming for Receive.
 */
#include "netkit/PeerInterface.h"

#include "netkit/Handshake.h"
#include "netkit/MessageIdentifiers.h"

#include "engine/base/Log.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>
#include <system_error>

namespace netkit {

namespace {

// The thread services the host at least this often (ENet's resends, pings
// and time-outs run from the service).
constexpr int kServiceIntervalMs = 5;
// Events handled before the thread looks at its commands again.
constexpr int kEventsPerPass = 256;
// ENet peers beyond the connection limit, so that a full server can still
// say that it is full instead of letting the request time out.
constexpr size_t kSparePeers = 4;
// An incoming connection that offers no password within this time is dropped.
constexpr auto kPasswordWait = std::chrono::seconds(10);
// Messages up to this size travel from Send to the network thread without a
// heap block of their own.
constexpr uint32_t kSmallMessage = 96;

using handshake::Refusal;

// A packet handed to the application and its bytes, in one block.
Packet* makePacket(const SystemAddress& from, const uint8_t* data, size_t length)
{
    // One allocation holds the Packet followed by its bytes, so data points just past the header.
    // Because the Packet sits at the start of the block, freePacket can release both with a single
    // operator delete on the Packet pointer.
    void* block = ::operator new(sizeof(Packet) + length);
    auto* packet = new (block) Packet;
    packet->systemAddress = from;
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->data = static_cast<uint8_t*>(block) + sizeof(Packet);
    std::memcpy(packet->data, data, length);
    return packet;
}

void freePacket(Packet* packet)
{
    if (!packet)
        return;
    // The placement-new'd Packet is never destroyed explicitly, which holds only while Packet has
    // no destructor work.
    static_assert(std::is_trivially_destructible_v<Packet>);
    ::operator delete(packet);
}

bool initializeEnet()
{
    // ENet is initialised once per process, on the first Startup. A failure is remembered, so
    // every later Startup also fails without retrying.
    static const bool ready = [] {
        if (enet_initialize() != 0) {
            engine::log("netkit: ENet failed to initialise");
            return false;
        }
        return true;
    }();
    return ready;
}

SystemAddress addressOf(const ENetAddress& address)
{
    return SystemAddress{address.host, address.port};
}

// Same length and bytes, compared in time that does not depend on where they
// first differ.
bool samePassword(const uint8_t* offered, size_t length, const std::string& expected)
{
    // A length mismatch marks a difference from the start, and the loop still runs over the
    // shorter length. Example: expected "abc" against offered "abd" leaves 'c' ^ 'd' = 7, and
    // offered "ab" leaves 1 from the lengths alone.
    unsigned difference = length != expected.size() ? 1 : 0;
    for (size_t i = 0; i < length && i < expected.size(); ++i)
        difference |= offered[i] ^ static_cast<uint8_t>(expected[i]);
    return difference == 0;
}

uint8_t noticeOfRefusal(uint8_t refusal)
{
    switch (static_cast<Refusal>(refusal)) {
    case Refusal::Full:
        return ID_NO_FREE_INCOMING_CONNECTIONS;
    case Refusal::Banned:
        return ID_CONNECTION_BANNED;
    case Refusal::InvalidPassword:
        return ID_INVALID_PASSWORD;
    case Refusal::Incompatible:
        return ID_INCOMPATIBLE_PROTOCOL_VERSION;
    }
    // A code outside the Refusal values is reported as a plain failed attempt.
    return ID_CONNECTION_ATTEMPT_FAILED;
}

void sendFrame(ENetPeer* peer, const uint8_t* bytes, size_t length)
{
    ENetPacket* packet = enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE);
    // If ENet refuses the send, the packet was never handed over, so it is freed here. A failed
    // create sends nothing.
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void applyTimeout(ENetPeer* peer, TimeMS timeout)
{
    // A timeout of 0 keeps ENet's own values. Otherwise the minimum and maximum are both set to
    // the given milliseconds.
    if (peer && timeout > 0)
        enet_peer_timeout(peer, 0, timeout, timeout);
}

} // namespace

// State of one connection, owned by its entry in _slots. slot is that entry's index, which Release
// uses to destroy it. Application threads read phase and address under _mutex, and the network
// thread changes them.
struct PeerInterface::Connection {
    enum class Phase { Connecting, AwaitingPassword, Connected, Closing };

    Phase phase = Phase::Connecting;
    bool outgoing = false;
    SystemAddress address;
    unsigned slot = 0;

    // Network thread only.
    ENetPeer* peer = nullptr;
    ENetAddress remote{};
    // The time by which CheckDeadlines gives up a Connecting or AwaitingPassword connection. It is
    // ignored in the other phases.
    Clock::time_point deadline;
    Clock::time_point connectedAt;
    std::string password;
    TimeMS timeout = 0;
    // Next PacketRecord sequence number in each direction. Both are counted even when no plugin is
    // attached.
    uint32_t sentSequence = 0;
    uint32_t receivedSequence = 0;

    // Copied out under the mutex.
    Statistics statistics;
    // -1 until acceptance, then copied from ENet's round-trip times.
    int lastPing = -1;
    int averagePing = -1;
};

// A request from an application thread to the network thread. The caller fills it through the
// reference Push returns while still holding _mutex, and the thread reads it only under that lock,
// so it is never seen half-written.
struct PeerInterface::Command {
    using Kind = CommandKind;

    Kind kind = Kind::Send;
    // Connect: the connection it reserved.
    Connection* connection = nullptr;
    // Connect: attempts x interval; Shutdown: the block duration.
    unsigned waitMs = 0;
    SystemAddress target;
    bool broadcast = false;
    bool notify = false;
    uint8_t reason = 0;
    TimeMS timeout = 0;
    // Send: a copy of the message, small ones in place, so that the sending
    // thread allocates nothing and ENet's packet is made and freed on the
    // network thread.
    uint32_t bits = 0;
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> large;
    uint8_t small[kSmallMessage];

    // Messages longer than kSmallMessage live in large, the rest in small.
    const uint8_t* Bytes() const { return large ? large.get() : small; }
};

// Each call creates a new peer, which the caller owns and frees with DestroyInstance.
PeerInterface* PeerInterface::GetInstance()
{
    return new PeerInterface();
}

void PeerInterface::DestroyInstance(PeerInterface* peer)
{
    delete peer;
}

PeerInterface::PeerInterface() = default;

// Shutdown frees queued packets only while the peer is running. This loop catches packets pushed
// back onto a peer that never started or has already stopped.
PeerInterface::~PeerInterface()
{
    Shutdown(0);
    for (Packet* packet : _incoming)
        freePacket(packet);
}

StartupResult PeerInterface::Startup(unsigned maxConnections, const SocketDescriptor& socketDescriptor,
                                     int threadPriority)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_host)
        return ALREADY_STARTED;
    // The host gets maxConnections + kSparePeers ENet peers, so maxConnections may be at most
    // 4091.
    if (maxConnections == 0 || maxConnections > 4095 - kSparePeers)
        return INVALID_MAX_CONNECTIONS;
    if (!initializeEnet())
        return STARTUP_OTHER_FAILURE;

    ENetAddress bindAddress{};
    bindAddress.host = ENET_HOST_ANY;
    // An empty host address binds to every interface. A non-empty one must be an IP address that
    // enet_address_set_host_ip can parse; no name lookup is done.
    if (!socketDescriptor.hostAddress.empty()
        && enet_address_set_host_ip(&bindAddress, socketDescriptor.hostAddress.c_str()) != 0)
        return INVALID_SOCKET_DESCRIPTORS;
    bindAddress.port = socketDescriptor.port;

    // The priority is only reported, once per process, and never applied.
    if (threadPriority != kDefaultThreadPriority) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            engine::log("netkit: the network thread runs at the normal priority; priority %d is not used",
                        threadPriority);
    }

    // One channel and no bandwidth limits, so every message and control frame goes on channel 0.
    ENetHost* host = enet_host_create(&bindAddress, maxConnections + kSparePeers, 1, 0, 0);
    if (!host) {
        engine::log("netkit: cannot bind a UDP socket to %s:%u",
                    socketDescriptor.hostAddress.empty() ? "*" : socketDescriptor.hostAddress.c_str(),
                    socketDescriptor.port);
        return SOCKET_FAILED_TO_BIND;
    }
    // The eventfd lets Push wake the thread out of poll in Wait instead of waiting for the service
    // interval.
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        enet_host_destroy(host);
        return STARTUP_OTHER_FAILURE;
    }
    ENetAddress bound{};
    // Asking the socket gives the port the system chose when port 0 was requested. If that fails,
    // the requested address is reported instead.
    if (enet_socket_get_address(host->socket, &bound) != 0)
        bound = bindAddress;

    _host = host;
    _wakeFd = wakeFd;
    _boundAddress = addressOf(bound);
    // One slot per allowed connection; a null slot is free.
    _slots.clear();
    _slots.resize(maxConnections);
    _startTime = Clock::now();
    // Every piece of state the thread reads is set before the thread starts.
    _running = true;
    _stopping = false;
    // If the thread cannot be created, everything made above is undone, so Startup can be called
    // again.
    try {
        _thread = std::thread(&PeerInterface::Run, this);
    } catch (const std::system_error& error) {
        engine::log("netkit: cannot start the network thread: %s", error.what());
        _running = false;
        _slots.clear();
        close(_wakeFd);
        _wakeFd = -1;
        enet_host_destroy(_host);
        _host = nullptr;
        return STARTUP_OTHER_FAILURE;
    }
    return STARTED;
}

bool PeerInterface::IsActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _running;
}

// Stops in two steps: the thread is sent a Shutdown command and joined, then the host, the
// descriptor and the leftovers are torn down here. Example: Shutdown(500) gives Connected peers up
// to 500 ms to deliver queued messages before the rest are cut off, while Shutdown(0) cuts
// everything at once.
void PeerInterface::Shutdown(unsigned blockDuration, uint8_t, PacketPriority)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_running)
            return;
        // Cleared before the command is queued, so Send, Connect and CloseConnection stop queuing
        // work behind it.
        _running = false;
        Command& command = Push(Command::Kind::Shutdown);
        command.waitMs = blockDuration;
    }
    // Joined without holding the mutex, because the thread needs it to finish its last pass.
    if (_thread.joinable())
        _thread.join();

    std::lock_guard<std::mutex> lock(_mutex);
    // With the thread gone, commands it never ran are dropped, and pending Sends free their
    // message copies with them.
    _commands.clear();
    _slots.clear();
    for (Packet* packet : _incoming)
        freePacket(packet);
    _incoming.clear();
    _records.clear();
    enet_host_destroy(_host);
    _host = nullptr;
    close(_wakeFd);
    _wakeFd = -1;
    _stopping = false;
}

void PeerInterface::SetMaximumIncomingConnections(unsigned numberAllowed)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _maxIncoming = numberAllowed;
}

unsigned PeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxIncoming;
}

void PeerInterface::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A null pointer or non-positive length removes the password; samePassword then accepts only
    // an empty offer. Longer passwords are cut to kMaxPasswordLength bytes.
    if (!passwordData || passwordDataLength <= 0)
        _incomingPassword.clear();
    else
        _incomingPassword.assign(passwordData, std::min<size_t>(passwordDataLength, handshake::kMaxPasswordLength));
}

void PeerInterface::AddToBanList(const char* ip)
{
    if (!ip || !*ip)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // Entries are matched as exact strings against the remote's ToString(false) in HandleConnect.
    // A ban affects only later connection attempts.
    if (std::find(_banList.begin(), _banList.end(), ip) == _banList.end())
        _banList.emplace_back(ip);
}

void PeerInterface::RemoveFromBanList(const char* ip)
{
    if (!ip)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _banList.erase(std::remove(_banList.begin(), _banList.end(), ip), _banList.end());
}

bool PeerInterface::IsBanned(const char* ip) const
{
    if (!ip)
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_banList.begin(), _banList.end(), ip) != _banList.end();
}

ConnectionAttemptResult PeerInterface::Connect(const char* host, uint16_t remotePort, const char* passwordData,
                                               int passwordDataLength, unsigned,
                                               unsigned sendConnectionAttemptCount,
                                               unsigned timeBetweenSendConnectionAttemptsMS, TimeMS timeoutTime)
{
    // Rejected before any lookup: a missing host, port 0, a password longer than
    // kMaxPasswordLength or one with a length but no data, and zero attempts or a zero interval.
    if (!host || !*host || remotePort == 0 || passwordDataLength < 0
        || static_cast<unsigned>(passwordDataLength) > handshake::kMaxPasswordLength
        || (passwordDataLength > 0 && !passwordData) || sendConnectionAttemptCount == 0
        || timeBetweenSendConnectionAttemptsMS == 0)
        return INVALID_PARAMETER;
    // Checked before the name lookup, which may block and so runs outside the mutex. _running is
    // checked again once the lock is held.
    if (!IsActive())
        return INVALID_PARAMETER;

    ENetAddress remote{};
    if (enet_address_set_host(&remote, host) != 0)
        return CANNOT_RESOLVE_DOMAIN_NAME;
    remote.port = remotePort;
    const SystemAddress address = addressOf(remote);

    std::lock_guard<std::mutex> lock(_mutex);
    if (!_running)
        return INVALID_PARAMETER;
    // A second attempt is refused while the address is Connected or still being set up. An address
    // that is only Closing may be connected again, and Find then prefers the new connection.
    if (const Connection* existing = Find(address)) {
        if (existing->phase == Connection::Phase::Connected)
            return ALREADY_CONNECTED_TO_ENDPOINT;
        if (existing->phase != Connection::Phase::Closing)
            return CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
    }
    // Outgoing connections take slots from the same pool as incoming ones.
    const auto freeSlot = std::find(_slots.begin(), _slots.end(), nullptr);
    if (freeSlot == _slots.end()) {
        engine::log("netkit: no free connection slot for %s", address.ToString().c_str());
        return INVALID_PARAMETER;
    }
    // The slot is filled under the mutex before the thread creates the ENet peer, so no incoming
    // connection can take it in the meantime.
    auto connection = std::make_unique<Connection>();
    connection->outgoing = true;
    connection->address = address;
    connection->remote = remote;
    connection->slot = static_cast<unsigned>(freeSlot - _slots.begin());
    connection->password.assign(passwordData ? passwordData : "", static_cast<size_t>(passwordDataLength));
    // A timeoutTime of 0 takes the default set with SetTimeoutTime.
    connection->timeout = timeoutTime > 0 ? timeoutTime : _defaultTimeout;

    Command& command = Push(Command::Kind::Connect);
    command.connection = connection.get();
    // Attempts and interval only set the deadline for acceptance; ENet does its own resends.
    // Example: 6 attempts x 500 ms give 3000 ms, and larger products are capped at 0x7FFFFFFF ms.
    command.waitMs = static_cast<unsigned>(
        std::min<uint64_t>(static_cast<uint64_t>(sendConnectionAttemptCount) * timeBetweenSendConnectionAttemptsMS,
                           0x7FFFFFFFu));
    *freeSlot = std::move(connection);
    return CONNECTION_ATTEMPT_STARTED;
}

void PeerInterface::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t,
                                    PacketPriority, uint8_t reason)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_running)
        return;
    // The target is looked up only when the thread runs the command, so a close naming an address
    // with no connection at that time does nothing.
    Command& command = Push(Command::Kind::Close);
    command.target = target;
    command.notify = sendDisconnectionNotification;
    command.reason = reason;
}

void PeerInterface::SetTimeoutTime(TimeMS timeMS, const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The unassigned address also changes the default that later connections take.
    if (target == UNASSIGNED_SYSTEM_ADDRESS)
        _defaultTimeout = timeMS;
    if (!_running)
        return;
    Command& command = Push(Command::Kind::Timeout);
    command.target = target;
    command.timeout = timeMS;
}

void PeerInterface::SetOccasionalPing(bool) {}

void PeerInterface::SetUnreliableTimeout(TimeMS) {}

void PeerInterface::AttachPlugin(PluginInterface* plugin)
{
    if (!plugin)
        return;
    std::lock_guard<std::mutex> lock(_pluginMutex);
    // A plugin is attached at most once. _pluginCount lets Record skip building records while no
    // plugin is attached.
    if (std::find(_plugins.begin(), _plugins.end(), plugin) == _plugins.end())
        _plugins.push_back(plugin);
    _pluginCount = _plugins.size();
}

void PeerInterface::DetachPlugin(PluginInterface* plugin)
{
    std::lock_guard<std::mutex> lock(_pluginMutex);
    _plugins.erase(std::remove(_plugins.begin(), _plugins.end(), plugin), _plugins.end());
    _pluginCount = _plugins.size();
}

uint32_t PeerInterface::Send(const BitStream* bitStream, PacketPriority, PacketReliability, char,
                             const SystemAddress& systemAddress, bool broadcast, uint32_t forceReceiptNumber)
{
    if (!bitStream || bitStream->GetNumberOfBytesUsed() == 0)
        return 0;
    // The receiving peer would take these bytes for a control frame, so such messages are refused.
    // The log reports this only once per process.
    if (bitStream->GetData()[0] < handshake::kControlLimit) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            engine::log("netkit: a message may not begin with byte %u; not sent", bitStream->GetData()[0]);
        return 0;
    }
    const uint32_t length = bitStream->GetNumberOfBytesUsed();
    std::unique_ptr<uint8_t[]> large;
    // The copy of a large message is made before taking the mutex, which keeps the allocation out
    // of the locked section.
    if (length > kSmallMessage) {
        large = std::make_unique_for_overwrite<uint8_t[]>(length);
        std::memcpy(large.get(), bitStream->GetData(), length);
    }

    std::lock_guard<std::mutex> lock(_mutex);
    bool anyTarget = false;
    if (_running) {
        // A broadcast goes to every Connected connection except systemAddress. When no connection
        // would receive the message, nothing is queued and 0 is returned. The thread checks the
        // targets again, because phases may change before it runs.
        if (broadcast) {
            anyTarget = std::any_of(_slots.begin(), _slots.end(), [&](const std::unique_ptr<Connection>& c) {
                return c && c->phase == Connection::Phase::Connected && !(c->address == systemAddress);
            });
        } else {
            const Connection* connection = Find(systemAddress);
            anyTarget = connection && connection->phase == Connection::Phase::Connected;
        }
    }
    if (!anyTarget)
        return 0;
    // 0 means "not sent", so the counter skips it when it wraps.
    if (++_sendNumber == 0)
        _sendNumber = 1;
    Command& command = Push(Command::Kind::Send);
    command.target = systemAddress;
    command.broadcast = broadcast;
    command.bits = bitStream->GetNumberOfBitsUsed();
    command.length = length;
    if (large)
        command.large = std::move(large);
    else
        std::memcpy(command.small, bitStream->GetData(), length);
    // A non-zero forceReceiptNumber is returned in place of the counter, which still advances.
    return forceReceiptNumber != 0 ? forceReceiptNumber : _sendNumber;
}

Packet* PeerInterface::Receive()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Packets come out in the order they were queued, except those PushBackPacket put at the head.
    if (_incoming.empty())
        return nullptr;
    Packet* packet = _incoming.front();
    _incoming.pop_front();
    return packet;
}

void PeerInterface::DeallocatePacket(Packet* packet)
{
    // Takes any packet from Receive; null is ignored.
    freePacket(packet);
}

void PeerInterface::PushBackPacket(Packet* packet, bool pushAtHead)
{
    if (!packet)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // A packet pushed back belongs to the peer again. Shutdown or the destructor frees it if it is
    // never taken.
    if (pushAtHead)
        _incoming.push_front(packet);
    else
        _incoming.push_back(packet);
}

size_t PeerInterface::GetWaitingPacketCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _incoming.size();
}

SystemAddress PeerInterface::GetSystemAddressFromIndex(unsigned index) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Indices are slot numbers from 0 to maxConnections - 1. A slot also counts while its
    // connection is still connecting or closing.
    if (index < _slots.size() && _slots[index])
        return _slots[index]->address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

ConnectionState PeerInterface::GetConnectionState(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Connection* connection = Find(systemAddress);
    if (!connection)
        return IS_NOT_CONNECTED;
    switch (connection->phase) {
    case Connection::Phase::Connected:
        return IS_CONNECTED;
    case Connection::Phase::Closing:
        return IS_DISCONNECTING;
    default:
        return IS_CONNECTING;
    }
}

int PeerInterface::GetLastPing(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Connection* connection = Find(systemAddress);
    // -1 until the connection is Connected, and -1 again once it starts closing.
    return connection && connection->phase == Connection::Phase::Connected ? connection->lastPing : -1;
}

int PeerInterface::GetAveragePing(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Connection* connection = Find(systemAddress);
    return connection && connection->phase == Connection::Phase::Connected ? connection->averagePing : -1;
}

bool PeerInterface::GetStatistics(const SystemAddress& systemAddress, Statistics& statistics) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Connection* connection = Find(systemAddress);
    if (!connection || connection->phase != Connection::Phase::Connected)
        return false;
    // A snapshot that UpdateFigures refreshes on each pass of the thread. The message counts are
    // updated as messages pass.
    statistics = connection->statistics;
    return true;
}

SystemAddress PeerInterface::GetMyBoundAddress() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _host ? _boundAddress : UNASSIGNED_SYSTEM_ADDRESS;
}

PeerInterface::Connection* PeerInterface::Find(const SystemAddress& address) const
{
    // A connection still closing only counts when no newer one has the address.
    Connection* closing = nullptr;
    // Example: if a notified close of A is queued and Connect(A) is called again, both connections
    // hold A. Find returns the new one, and returns the closing one only while it is alone.
    for (const auto& connection : _slots) {
        if (!connection || !(connection->address == address))
            continue;
        if (connection->phase != Connection::Phase::Closing)
            return connection.get();
        closing = connection.get();
    }
    return closing;
}

PeerInterface::Command& PeerInterface::Push(CommandKind kind)
{
    const bool wasEmpty = _commands.empty();
    Command& command = _commands.emplace_back();
    command.kind = kind;
    // The thread takes every queued command when it wakes, so only the first
    // of a run needs to wake it. Under the mutex, so that Shutdown cannot
    // close the descriptor meanwhile.
    const uint64_t one = 1;
    if (wasEmpty && _wakeFd >= 0 && write(_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN) {
        // The counter is full: the thread has a wake-up waiting anyway.
    }
    return command;
}

// Network thread.

void PeerInterface::Run()
{
    // Each pass holds _mutex only for its individual steps, never while waiting or calling
    // plugins, so application calls are served between events.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            RunCommands();
        }
        int handled = 0;
        ENetEvent event;
        // Events are taken one at a time with a zero timeout, each handled under the mutex. At
        // most kEventsPerPass are taken per pass, so a flood does not starve commands and
        // deadlines.
        while (handled < kEventsPerPass) {
            const int result = enet_host_service(_host, &event, 0);
            // A service error is logged once per process and ends this pass's servicing; the loop
            // carries on.
            if (result < 0) {
                static std::atomic<bool> told{false};
                if (!told.exchange(true))
                    engine::log("netkit: servicing the ENet host failed");
            }
            if (result <= 0)
                break;
            ++handled;
            std::lock_guard<std::mutex> lock(_mutex);
            HandleEvent(event);
        }
        bool done = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            CheckDeadlines();
            UpdateFigures();
            // Once a Shutdown command has run, the thread ends when every slot is empty or the
            // block duration has passed, cutting off whatever remains.
            if (_stopping) {
                const bool empty = std::none_of(_slots.begin(), _slots.end(),
                                                [](const std::unique_ptr<Connection>& c) { return c != nullptr; });
                done = empty || Clock::now() >= _stopDeadline;
                if (done)
                    CloseAtShutdown();
            }
        }
        // Sends what this pass's commands and events queued without waiting for the next service.
        enet_host_flush(_host);
        // Called without _mutex held; EmitRecords takes the locks it needs itself.
        EmitRecords();
        if (done)
            return;
        // A full pass may have left events inside ENet that no socket
        // activity announces.
        Wait(handled == kEventsPerPass ? 0 : kServiceIntervalMs);
    }
}

void PeerInterface::Wait(int timeoutMs)
{
    // Returns on incoming datagrams, on Push, or after timeoutMs. Which one it was does not
    // matter, because the next pass looks at everything.
    pollfd fds[2] = {{_host->socket, POLLIN, 0}, {_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        // Reading resets the eventfd counter to zero, so the next poll blocks until another Push.
        if (read(_wakeFd, &count, sizeof count) < 0) {
            // Nothing was waiting after all.
        }
    }
}

void PeerInterface::RunCommands()
{
    // A command may not add another, so the queue stays put meanwhile.
    for (Command& command : _commands)
        RunCommand(command);
    _commands.clear();
}

void PeerInterface::RunCommand(Command& command)
{
    switch (command.kind) {
    case Command::Kind::Connect: {
        Connection& connection = *command.connection;
        // One channel, and connect data carrying the kit's magic and version, which the server's
        // HandleConnect checks.
        ENetPeer* peer = enet_host_connect(_host, &connection.remote, 1, handshake::connectData());
        if (!peer) {
            Notice(connection, ID_CONNECTION_ATTEMPT_FAILED);
            Release(connection);
            return;
        }
        // peer->data is how ENet events find the Connection. Every place that releases or abandons
        // a connection clears it, so no event reaches a freed connection.
        peer->data = &connection;
        connection.peer = peer;
        // The deadline counts from when the thread runs the command, not from when Connect was
        // called.
        connection.deadline = Clock::now() + std::chrono::milliseconds(command.waitMs);
        applyTimeout(peer, connection.timeout);
        return;
    }
    case Command::Kind::Send: {
        // One ENet packet is shared by every target of the command.
        ENetPacket* packet = enet_packet_create(command.Bytes(), command.length, ENET_PACKET_FLAG_RELIABLE);
        if (!packet)
            return;
        for (auto& slot : _slots) {
            Connection* connection = slot.get();
            if (!connection || connection->phase != Connection::Phase::Connected || !connection->peer)
                continue;
            const bool isTarget = connection->address == command.target;
            // For a broadcast the target is the one to skip. Otherwise only the connection Find
            // picks for the target is sent to.
            if (command.broadcast ? isTarget : connection != Find(command.target))
                continue;
            if (enet_peer_send(connection->peer, 0, packet) != 0)
                continue;
            ++connection->statistics.messagesSent;
            connection->statistics.bytesSent += packet->dataLength;
            // One record is made per connection the message went to, so a broadcast to three peers
            // makes three records.
            Record(*connection, true, false, packet->data[0], command.bits);
        }
        // ENet frees a packet once every peer it went to is done with it;
        // one that went nowhere is still ours.
        if (packet->referenceCount == 0)
            enet_packet_destroy(packet);
        return;
    }
    case Command::Kind::Close: {
        Connection* connection = Find(command.target);
        // An unknown target, one without an ENet peer, or one already closing is left alone.
        if (!connection || !connection->peer || connection->phase == Connection::Phase::Closing)
            return;
        if (command.notify && connection->phase == Connection::Phase::Connected) {
            // After everything already queued has been delivered.
            enet_peer_disconnect_later(connection->peer, handshake::closeData(command.reason));
            connection->phase = Connection::Phase::Closing;
        } else if (command.notify && connection->peer->state == ENET_PEER_STATE_CONNECTED) {
            // Before acceptance no messages are queued, so a connected transport is disconnected
            // at once. HandleDisconnect later ignores the Closing connection, so the application
            // gets no notice.
            enet_peer_disconnect(connection->peer, handshake::closeData(command.reason));
            connection->phase = Connection::Phase::Closing;
        } else {
            // Without notification, or before ENet has connected, the peer is reset without
            // telling the other side. The connection is released at once, with no notice to the
            // application.
            ENetPeer* peer = connection->peer;
            peer->data = nullptr;
            enet_peer_reset(peer);
            Release(*connection);
        }
        return;
    }
    case Command::Kind::Timeout:
        for (auto& slot : _slots) {
            // The unassigned address applies the timeout to every connection. SetTimeoutTime has
            // already changed the default itself.
            if (slot && (command.target == UNASSIGNED_SYSTEM_ADDRESS || slot.get() == Find(command.target))) {
                slot->timeout = command.timeout;
                applyTimeout(slot->peer, command.timeout);
            }
        }
        return;
    case Command::Kind::Shutdown:
        // From here on, HandleConnect refuses every newcomer as Full.
        _stopping = true;
        _stopDeadline = Clock::now() + std::chrono::milliseconds(command.waitMs);
        for (auto& slot : _slots) {
            Connection* connection = slot.get();
            if (!connection || !connection->peer)
                continue;
            // With time to wait, Connected connections close after their queued data and Closing
            // ones keep closing. Every other connection, and all of them when waitMs is 0, is
            // ended at once.
            if (command.waitMs > 0 && connection->phase == Connection::Phase::Connected) {
                enet_peer_disconnect_later(connection->peer, handshake::closeData(0));
                connection->phase = Connection::Phase::Closing;
            } else if (command.waitMs == 0 || connection->phase != Connection::Phase::Closing) {
                // Not accepted yet, or no time to wait: the sockets part now.
                ENetPeer* peer = connection->peer;
                peer->data = nullptr;
                if (connection->phase == Connection::Phase::Connected)
                    enet_peer_disconnect_now(peer, handshake::closeData(0));
                else
                    enet_peer_reset(peer);
                Release(*connection);
            }
        }
        return;
    }
}

// Called once by Run when the stopping wait ends. Each remaining connection is ended without
// waiting and released, with no notices to the application.
void PeerInterface::CloseAtShutdown()
{
    // What is still closing when the wait ends gets one last unacknowledged
    // notice.
    for (auto& slot : _slots) {
        Connection* connection = slot.get();
        if (!connection)
            continue;
        if (ENetPeer* peer = connection->peer) {
            peer->data = nullptr;
            // Only a peer whose transport is connected can be sent a disconnect; any other peer is
            // reset.
            if (peer->state == ENET_PEER_STATE_CONNECTED || peer->state == ENET_PEER_STATE_DISCONNECT_LATER)
                enet_peer_disconnect_now(peer, handshake::closeData(0));
            else
                enet_peer_reset(peer);
        }
        Release(*connection);
    }
}

void PeerInterface::HandleEvent(const ENetEvent& event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        HandleConnect(event.peer, event.data);
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        HandleReceive(event.peer, event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnect(event.peer, event.data);
        break;
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

void PeerInterface::HandleConnect(ENetPeer* peer, uint32_t data)
{
    // Only outgoing connections have peer->data set before ENet reports the connect, so a null
    // value means a new incoming request.
    if (auto* connection = static_cast<Connection*>(peer->data)) {
        // Our own request got through: offer the password.
        if (connection->outgoing && connection->phase == Connection::Phase::Connecting) {
            // The password frame is kFramePassword followed by the raw password bytes, with no
            // length field. An empty password sends a single byte.
            std::vector<uint8_t> frame(1, handshake::kFramePassword);
            frame.insert(frame.end(), connection->password.begin(), connection->password.end());
            sendFrame(peer, frame.data(), frame.size());
        }
        return;
    }

    const SystemAddress address = addressOf(peer->address);
    const auto freeSlot = std::find(_slots.begin(), _slots.end(), nullptr);
    // Only incoming connections that are not closing count against _maxIncoming. Outgoing ones use
    // slots but are not counted here.
    const auto incoming = std::count_if(_slots.begin(), _slots.end(), [](const std::unique_ptr<Connection>& c) {
        return c && !c->outgoing && c->phase != Connection::Phase::Closing;
    });
    const std::string ip = address.ToString(false);
    Refusal refusal;
    // Checked in order: shutting down, wrong version, banned IP, then no free slot or too many
    // incoming. Example: with _maxIncoming 2 and two incoming connections awaiting a password or
    // connected, a third is refused as Full even with slots free.
    if (_stopping)
        refusal = Refusal::Full;
    else if (!handshake::isCompatible(data))
        refusal = Refusal::Incompatible;
    else if (std::find(_banList.begin(), _banList.end(), ip) != _banList.end())
        refusal = Refusal::Banned;
    else if (freeSlot == _slots.end() || static_cast<unsigned>(incoming) >= _maxIncoming)
        refusal = Refusal::Full;
    else {
        // The connection waits in AwaitingPassword with a kPasswordWait deadline. The application
        // hears nothing until the password matches.
        auto connection = std::make_unique<Connection>();
        connection->phase = Connection::Phase::AwaitingPassword;
        connection->address = address;
        connection->slot = static_cast<unsigned>(freeSlot - _slots.begin());
        connection->peer = peer;
        connection->deadline = Clock::now() + kPasswordWait;
        connection->timeout = _defaultTimeout;
        applyTimeout(peer, connection->timeout);
        peer->data = connection.get();
        *freeSlot = std::move(connection);
        return;
    }
    // The refused peer keeps no connection; its disconnect event is ignored.
    enet_peer_disconnect(peer, handshake::refusalData(refusal));
}

void PeerInterface::HandleReceive(ENetPeer* peer, ENetPacket* packet)
{
    auto* connection = static_cast<Connection*>(peer->data);
    // Only packets from a known connection are looked at, and empty ones are dropped.
    if (connection && packet->dataLength > 0) {
        const uint8_t first = packet->data[0];
        // Application messages that arrive before acceptance are dropped, not held back.
        if (first < handshake::kControlLimit)
            HandleControl(*connection, packet->data, packet->dataLength);
        else if (first >= ID_USER_PACKET_ENUM && connection->phase == Connection::Phase::Connected)
            Deliver(*connection, packet->data, packet->dataLength, false);
        // Remote data in the kit's range would pass for a notice: dropped.
    }
    // Deliver has already copied what it needs, so the ENet packet is always freed here.
    enet_packet_destroy(packet);
}

void PeerInterface::HandleControl(Connection& connection, const uint8_t* data, size_t length)
{
    // A frame that does not fit the connection's direction and phase is ignored, so a repeated or
    // unexpected frame changes nothing.
    if (data[0] == handshake::kFramePassword && !connection.outgoing
        && connection.phase == Connection::Phase::AwaitingPassword) {
        // The offered password is everything after the frame byte; for example, the frame {1, 'a',
        // 'b'} offers "ab".
        if (!samePassword(data + 1, length - 1, _incomingPassword)) {
            ENetPeer* peer = connection.peer;
            peer->data = nullptr;
            // The client learns of InvalidPassword through the disconnect data. Locally the
            // connection ends without a notice.
            enet_peer_disconnect(peer, handshake::refusalData(Refusal::InvalidPassword));
            Release(connection);
            return;
        }
        const uint8_t accepted = handshake::kFrameAccepted;
        // Both travel in order on channel 0, so the accepted frame arrives ahead of anything the
        // server's application sends after seeing ID_NEW_INCOMING_CONNECTION. The client would
        // drop such messages if they came before it was Connected.
        sendFrame(connection.peer, &accepted, 1);
        Accepted(connection);
        Notice(connection, ID_NEW_INCOMING_CONNECTION);
    } else if (data[0] == handshake::kFrameAccepted && connection.outgoing
               && connection.phase == Connection::Phase::Connecting) {
        Accepted(connection);
        Notice(connection, ID_CONNECTION_REQUEST_ACCEPTED);
    }
}

void PeerInterface::Accepted(Connection& connection)
{
    connection.phase = Connection::Phase::Connected;
    // connectedAt is the base for connectionTimeMs in the statistics.
    connection.connectedAt = Clock::now();
    // A connected peer has a round trip from its handshake already; the
    // figures' next refresh would leave it at -1 ("not connected") until then.
    if (connection.peer) {
        connection.lastPing = static_cast<int>(connection.peer->lastRoundTripTime);
        connection.averagePing = static_cast<int>(connection.peer->roundTripTime);
    }
}

void PeerInterface::HandleDisconnect(ENetPeer* peer, uint32_t data)
{
    auto* connection = static_cast<Connection*>(peer->data);
    if (!connection)
        return;
    // Both links are cut first, so that Release below leaves nothing pointing at the freed
    // connection.
    peer->data = nullptr;
    connection->peer = nullptr;
    const handshake::Disconnect why = handshake::decodeDisconnect(data);
    switch (connection->phase) {
    // A drop during Connecting is reported with the refusal's own notice when the server refused,
    // otherwise as a failed attempt. A drop of a Connected connection is reported as a close with
    // its reason byte, or as lost. AwaitingPassword and Closing connections end silently.
    case Connection::Phase::Connecting:
        Notice(*connection, why.kind == handshake::Disconnect::Kind::Refused
                                ? noticeOfRefusal(why.code)
                                : static_cast<uint8_t>(ID_CONNECTION_ATTEMPT_FAILED));
        break;
    case Connection::Phase::Connected:
        if (why.kind == handshake::Disconnect::Kind::Closed)
            Notice(*connection, ID_DISCONNECTION_NOTIFICATION, why.code);
        else
            Notice(*connection, ID_CONNECTION_LOST);
        break;
    case Connection::Phase::AwaitingPassword:
    case Connection::Phase::Closing:
        break;
    }
    Release(*connection);
}

void PeerInterface::CheckDeadlines()
{
    const Clock::time_point now = Clock::now();
    for (auto& slot : _slots) {
        Connection* connection = slot.get();
        // Only the two handshake phases act on an expired deadline.
        if (!connection || !connection->peer || now < connection->deadline)
            continue;
        ENetPeer* peer = connection->peer;
        if (connection->phase == Connection::Phase::Connecting) {
            // An outgoing attempt past its deadline is reset without a word to the server and
            // reported as failed.
            peer->data = nullptr;
            enet_peer_reset(peer);
            Notice(*connection, ID_CONNECTION_ATTEMPT_FAILED);
            Release(*connection);
        } else if (connection->phase == Connection::Phase::AwaitingPassword) {
            peer->data = nullptr;
            // An incoming connection that sent no valid password within kPasswordWait is refused
            // as InvalidPassword.
            enet_peer_disconnect(peer, handshake::refusalData(Refusal::InvalidPassword));
            Release(*connection);
        }
    }
}

void PeerInterface::UpdateFigures()
{
    const Clock::time_point now = Clock::now();
    for (auto& slot : _slots) {
        Connection* connection = slot.get();
        if (!connection || !connection->peer || connection->phase != Connection::Phase::Connected)
            continue;
        // Copied from ENet's estimates on every pass, so GetStatistics and the ping getters can
        // read them under _mutex without touching ENet.
        const ENetPeer* peer = connection->peer;
        Statistics& statistics = connection->statistics;
        statistics.lastPing = peer->lastRoundTripTime;
        statistics.averagePing = peer->roundTripTime;
        statistics.pingVariance = peer->roundTripTimeVariance;
        statistics.packetLoss = peer->packetLoss;
        statistics.bytesInFlight = peer->reliableDataInTransit;
        statistics.connectionTimeMs = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - connection->connectedAt).count());
        connection->lastPing = static_cast<int>(peer->lastRoundTripTime);
        connection->averagePing = static_cast<int>(peer->roundTripTime);
    }
}

void PeerInterface::Deliver(Connection& connection, const uint8_t* data, size_t length, bool notice)
{
    // Every notice and message gets its own copy, and the caller keeps its bytes.
    _incoming.push_back(makePacket(connection.address, data, length));
    if (!notice) {
        ++connection.statistics.messagesReceived;
        connection.statistics.bytesReceived += length;
    }
    // Notices are recorded too, but they do not count in the message statistics.
    Record(connection, false, notice, data[0], static_cast<uint32_t>(length * 8));
}

void PeerInterface::Notice(Connection& connection, uint8_t id, int reasonByte)
{
    // Example: ID_DISCONNECTION_NOTIFICATION with reason 3 delivers the two bytes {21, 3}, while a
    // negative reasonByte gives just the id.
    const uint8_t bytes[2] = {id, static_cast<uint8_t>(reasonByte)};
    Deliver(connection, bytes, reasonByte >= 0 ? 2 : 1, true);
}

// Frees the connection. Callers clear peer->data first, so no later ENet event reaches it.
void PeerInterface::Release(Connection& connection)
{
    // Destroys the connection.
    _slots[connection.slot].reset();
}

void PeerInterface::Record(Connection& connection, bool sent, bool notice, uint8_t id, uint32_t bits)
{
    // Sequences advance even without plugins, so the numbering is the same whether or not a logger
    // is attached. Each record takes the value before the increment, starting at 0.
    uint32_t& sequence = sent ? connection.sentSequence : connection.receivedSequence;
    if (_pluginCount == 0) {
        ++sequence;
        return;
    }
    PacketRecord record;
    record.sent = sent;
    record.notice = notice;
    record.sequence = sequence++;
    record.id = id;
    record.bitLength = bits;
    // Milliseconds since Startup.
    record.timeMs = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - _startTime).count());
    record.local = _boundAddress;
    record.remote = connection.address;
    _records.push_back(record);
}

void PeerInterface::EmitRecords()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapped under _mutex, then handed out with only _pluginMutex held. Plugins are therefore
        // called without blocking the peer's other calls, and no plugin can be detached while they
        // run.
        _emitting.swap(_records);
    }
    if (_emitting.empty())
        return;
    std::lock_guard<std::mutex> lock(_pluginMutex);
    for (const PacketRecord& record : _emitting) {
        for (PluginInterface* plugin : _plugins)
            plugin->OnPacket(record);
    }
    _emitting.clear();
}

} // namespace netkit
