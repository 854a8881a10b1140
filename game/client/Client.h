#pragma once

#include "game/client/ChatCommands.h"
#include "game/client/ClientConfig.h"
#include "game/client/ClientSettings.h"
#include "game/client/MessageHandlers.h"
#include "game/client/MessageNameTable.h"
#include "game/client/PacketQueueEntry.h"
#include "game/client/TrafficStatistics.h"
#include "game/model/Observers.h"
#include "game/ui/DialogHost.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/render3d/RenderSettings.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/WorldManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
class PeerInterface;
struct Packet;
} // namespace netkit

// The account being logged in, written by the login screen and read by the
// login requests.
struct LoginCredentials {
    // The hero-creation choice.
    int32_t heroChoice = 0;
    std::string passwordDigest;
    std::string login;
};

// One timed phase of the client's frame: runs, total milliseconds and the
// start of the running measurement.
struct TimingSlot {
    int32_t count = 0;
    int32_t total = 0;
    int32_t start = 0;
};

// The game's root object. The main screen makes it, has it loaded on a
// worker, drives it once per frame and destroys it when the game ends;
// everything the game keeps for a run hangs off it. Its observers receive
// event 41 with the message id after every message the dispatcher has
// finished, and event 0 with the client when it is being destroyed.
//
// After the load all of it belongs to the main thread.
class Client : public Observers, public DialogHost {
public:
    // Slots of the frame timing.
    enum TimingPhase {
        kTimingWindow = 0,
        kTimingDraw = 1,
        kTimingUpdate = 4,
        kTimingWorldTick = 5,
        kTimingReceive = 6,
        kTimingDispatch = 7,
        kTimingDialogTick = 8,
        kTimingInterface = 9,
        // The world view's two passes: the 3D world, then its labels.
        kTimingWorldView = 10,
        kTimingWorldLabels = 11,
        kTimingSlotCount = 13,
    };
    // The id a receive wait stands at while none is active.
    static constexpr uint8_t kNoAwaitedId = 134;

    // Loads the user settings last.
    Client();
    // Tells the observers (event 0), disconnects, writes the traffic report
    // and deletes the identity digest's holder.
    ~Client() override;

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // What the dialog manager reads of the client.
    int32_t GetClientTime() const override { return currentTime; }
    int32_t GetWindowWidth() const override { return screenWidth; }
    int32_t GetWindowHeight() const override { return screenHeight; }
    int32_t GetSoundVolume() const override { return settings.soundVolume; }
    int32_t GetSimulatedTime() const override { return gameClock; }

    // The connection: closes it and returns to the disconnected state (the
    // receive wait ends, the chat logs are saved). Safe inside a handler.
    void Disconnect();
    // Frees every message waiting in the kit and in the receive queue.
    void ClearPacketQueue();
    // Moves received messages from the kit into the receive queue: every one
    // in receive mode 1; in mode 2 up to the awaited id, setting the others
    // (but 21 and 22) aside and back into the kit for a later frame.
    void ReceivePackets();
    // One pass over the receive queue in order of arrival: each message goes
    // to the action of its id (MessageHandlers.h); a done one is counted and
    // reported to the observers (event 41), one that waits is kept for the
    // next frame ahead of newer ones: for 60 s of the game clock at most,
    // and at most 2048 of them, the oldest dropped past that (one log line
    // a pass). A pass that finds the stop flag set (a handler disconnected
    // or left the world) drops everything queued.
    void DispatchPackets();
    // Sends one message to the server, reliable and ordered, while connected
    // and when the stream is not empty; counted as sent.
    void Send(const netkit::BitStream& stream);
    // Message 203: a chat line on the channel, for the unit of the handle
    // (the interface's selected entity when 0).
    void SendChatMessage(const char* text, uint8_t channel, uint32_t unitHandle);

    // Handlers of the kit's notices and of the messages the dispatcher acts
    // on itself; true when the message is done.
    bool OnConnectionAccepted(PacketQueueEntry& entry);
    bool OnConnectionAttemptFailed(PacketQueueEntry& entry);
    bool OnServerFull(PacketQueueEntry& entry);
    bool OnDisconnectNotification(PacketQueueEntry& entry);
    bool OnConnectionLost(PacketQueueEntry& entry);
    bool OnConnectionBanned(PacketQueueEntry& entry);
    bool OnServerText(PacketQueueEntry& entry);
    bool OnAttackReject(PacketQueueEntry& entry);
    bool OnEnvironmentUpdate(PacketQueueEntry& entry);
    bool OnClanInner(PacketQueueEntry& entry);
    bool OnServerAlive(PacketQueueEntry& entry);
    // 50: the login response goes to the login screen; kinds 1 and 2 make
    // the state 2.
    bool OnLoginResponse(PacketQueueEntry& entry);
    // 48 and 49: kind 13 stores the world to load and the start point (state
    // 3) unless the world's name is unsafe; the interface shows every kind.
    bool OnHeroResponse(PacketQueueEntry& entry);

    // The server's entity updates (EntityUpdateHandlers.cpp). Those that
    // address an entity look it up on the first attempt only; those that
    // wait while it is tracked answer false until the interface let it go.
    // A game entered that does not read whole is refused.
    Handled OnEnteredGame(PacketQueueEntry& entry);
    bool OnCreatedEntity(PacketQueueEntry& entry);
    bool OnDeletedEntity(PacketQueueEntry& entry);
    bool OnChangedEntity(PacketQueueEntry& entry);
    bool OnMovedEntity(PacketQueueEntry& entry);
    bool OnUsedWeapon(PacketQueueEntry& entry);
    bool OnDeathEntity(PacketQueueEntry& entry);
    bool OnReplaceEntity(PacketQueueEntry& entry);
    bool OnMoveConfirm(PacketQueueEntry& entry);
    bool OnMoveReject(PacketQueueEntry& entry);
    bool OnObjectMoved(PacketQueueEntry& entry);
    bool OnWeaponReloaded(PacketQueueEntry& entry);
    bool OnTeleportation(PacketQueueEntry& entry);
    bool OnTeleportationNotify(PacketQueueEntry& entry);
    bool OnTeleportHomeNotify(PacketQueueEntry& entry);
    bool OnAttackConfirm(PacketQueueEntry& entry);
    bool OnModifierInserted(PacketQueueEntry& entry);
    bool OnModifierErased(PacketQueueEntry& entry);
    bool OnRobotStateChanged(PacketQueueEntry& entry);
    bool OnActiveVariableChanged(PacketQueueEntry& entry);

    // Chat, the attached container, script questions, party, trade,
    // teleport destinations and upgrade data (ChatHandlers.cpp).
    bool OnChatMessage(PacketQueueEntry& entry);
    bool OnAttachContainer(PacketQueueEntry& entry);
    bool OnDetachContainer(PacketQueueEntry& entry);
    bool OnAttachReject(PacketQueueEntry& entry);
    bool OnDetachReject(PacketQueueEntry& entry);
    bool OnScriptQuestion(PacketQueueEntry& entry);
    bool OnReplaceItemResult(PacketQueueEntry& entry);
    bool OnPartyPositions(PacketQueueEntry& entry);
    bool OnAttachTradeContainer(PacketQueueEntry& entry);
    bool OnDetachTradeContainer(PacketQueueEntry& entry);
    bool OnTeleportLocations(PacketQueueEntry& entry);
    bool OnRobotUpgradeData(PacketQueueEntry& entry);
    bool OnLocResearch(PacketQueueEntry& entry);

    // Data only screens use (DataHandlers.cpp): read whole, handed to the
    // screen when it is open.
    bool OnLocCraft(PacketQueueEntry& entry);
    bool OnClanPolitic(PacketQueueEntry& entry);
    bool OnLocQuests(PacketQueueEntry& entry);
    bool OnPolls(PacketQueueEntry& entry);

    // Clans (ClanHandlers.cpp); a clan id that names no clan is ignored.
    bool OnClanOuter(PacketQueueEntry& entry);
    bool OnClanAddMember(PacketQueueEntry& entry);
    bool OnClanDeleteMember(PacketQueueEntry& entry);
    bool OnClanChangeMember(PacketQueueEntry& entry);
    bool OnClanIcon(PacketQueueEntry& entry);
    bool OnClanRelationChanged(PacketQueueEntry& entry);
    bool OnClanDeleted(PacketQueueEntry& entry);

    // The kit's last ping to the server in ms; -1 when none was measured.
    int32_t GetServerPing() const;

    // Frame timing: a phase stores its start, and at its end adds the time
    // passed and one run to its slot.
    void BeginTiming(int slot);
    void EndTiming(int slot);
    // The seven report lines from the slots; starts a new window.
    void ReportTiming();
    // Rebuilds the overlay text the main screen shows.
    void DrawDebugOverlay();

    // The kit's peer while there is a connection (or an attempt), else null.
    netkit::PeerInterface* peer = nullptr;
    // 1 takes every message; 2 waits for the awaited id (login phase).
    int32_t receiveMode = 1;
    LoginCredentials account;
    ChatCommands chatCommands;
    WorldManager worldManager;
    ResourceRegistry resourceRegistry;
    // Milliseconds of all fixed ticks run so far, 40 per tick.
    int32_t gameClock = 0;
    // The game clock plus the part of a tick not run yet.
    int32_t currentTime = 0;
    // Seconds of the latest update's frame.
    float lastFrameTime = 0.0f;
    DialogManager dialogManager;
    Interface interface;
    RenderSettings renderSettings;
    // Pixels of the 3D view, copied during the load.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    ClientSettings settings;

    struct FrameRate {
        float minimum = 2147483648.0f;
        float current = 0.0f;
        int32_t windowStart = 0;
        int32_t frames = 0;
    } frameRate;
    // Written by the world's frame pass: passive visible, around and total,
    // active visible and total, passive cut, active cut.
    int32_t worldCounters[7] = {};
    TimingSlot timing[kTimingSlotCount];
    // The text of message 51, kept for the login digest.
    std::string serverText;
    std::string debugLines[8];

    // 0 disconnected, 1 connected, 2 logged in, 3 hero ready, 4 in game.
    int32_t connectionState = 0;
    // Set, the update neither receives nor dispatches, and a dispatch pass
    // that finds it set drops everything queued.
    bool stopFlag = false;
    uint8_t awaitedId = kNoAwaitedId;
    std::vector<std::unique_ptr<PacketQueueEntry>> receiveQueue;
    ClientConfig config;
    // 0 constructed, 1 loaded, 2 sprite sheets loaded, 3 running (menus
    // shown). Only grows during a run; the loading worker sets 1.
    std::atomic<int32_t> runState{0};
    MessageNameTable messageNames;
    TrafficStatistics traffic;
    // The debug overlay's text, shown in the main screen's label.
    std::string overlayText;

private:
    // Frees every entry of the pass and what waits in the kit and the queue.
    void DropDispatchPass();
    // A queue entry holding a copy of the message, and its return: entries
    // are kept for the next messages rather than freed one by one.
    std::unique_ptr<PacketQueueEntry> TakeEntry(const uint8_t* data, uint32_t length);
    void ReturnEntry(std::unique_ptr<PacketQueueEntry>& entry);

    // The entries of the running pass, detached from the receive queue so
    // that a handler that disconnects frees nothing in use, and those kept.
    std::vector<std::unique_ptr<PacketQueueEntry>> _dispatching;
    std::vector<std::unique_ptr<PacketQueueEntry>> _retained;
    // The server id each entry of the pass addresses (0: none), for the
    // cache hints of the lookups ahead, and the entry's message id.
    struct Addressed {
        int32_t serverId = 0;
        uint8_t messageId = 0;
    };
    std::vector<Addressed> _addressed;
    // And the entity the index held for it when the pass began; none for a
    // contained robot's walk, which is decided on the index's facts.
    std::vector<const Entity*> _addressedHints;
    std::vector<netkit::Packet*> _setAside;
    std::vector<std::unique_ptr<PacketQueueEntry>> _spareEntries;
};

// The one client; null before construction and after destruction.
extern Client* GlobalClient;

// The system millisecond timer when the client load started; every "now"
// of the client is the timer minus it.
extern std::atomic<uint32_t> ClockOrigin;
// Milliseconds since the client load started.
int32_t ClientNow();

// The load task, on the task pool's worker for other work: runs the load
// (StartClientSession) through RunClientLoad.
void InitClient();
// The frame of the load task around a load step: sets the clock origin and
// runs the step; when it fails, the game shuts down on the main thread; when
// it throws, the game shuts down there and the process ends with -1. Tests
// hand it steps of their own.
void RunClientLoad(const std::function<bool()>& load);
// The client load; true on success. Sets run state 1.
bool StartClientSession();
// Main thread, after the load task: the sprite sheets start loading; the
// start menu follows when they are in.
void OnClientLoaded();
// Render settings, fog shaders and the dialog "StartMenu"; run state 3 with
// the system cursor hidden, or the application quits when it cannot open.
void ShowStartMenu();
// The per-frame update, only in run state 3: network, fixed 40 ms ticks,
// the interface, key repeat, the overlay.
void UpdateClient(float frameTime);
// The per-frame draw: frame counting, and the dialogs in run state 3.
void DrawClient();
// Prepares the world view for the hero the server placed; true.
bool ResetGameView(uint8_t flag);
// Main thread: saves the settings when running, destroys the client (after
// its load task, when one runs) and shuts the 3D toolkit down.
void ShutdownGame();
// Logs "**** ERROR ****" and the message, shuts the toolkit down and ends
// the process with -1; entered again, ends it at once.
[[noreturn]] void FatalError(const char* message);
// Connects to the configured server; true when the attempt started or a
// connection exists.
bool ConnectClient();
