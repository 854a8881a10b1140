#pragma once

#include "game/ui/ChatHistory.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/ChatStore.h"
#include "game/client/Container.h"
#include "game/ui/PartyMarker.h"
#include "game/ui/UpgradeRequirements.h"
#include "game/ui/DialogEvents.h"
#include "game/world/ViewCamera.h"
#include "game/render3d/FrameParams.h"
#include "game/world/SkyBoxSink.h"
#include "game/world/UpdatePacer.h"
#include "game/render3d/ToolkitClientHooks.h"

#include "engine/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Entity;
class Observer;
class ObserverInterface;
struct ObserverRecord;

// The player's controller of the world view, a member of the client. It
// knows the player's hero and robot, follows them through game entry,
// teleport and the robot's destruction, keeps the units whose server updates
// wait (tracked objects), the world objects that come and go with the
// robot's moves (transient objects), the sky and fog fade, the party flags
// and the weapon ranges, and hands modifier changes to the screens that
// follow them. Everything runs on the main thread.
class Interface : public SkyBoxSink {
public:
    // View states: out of game, in the world, inside a location (no world
    // input, no hover picking).
    static constexpr int32_t kViewNone = 0;
    static constexpr int32_t kViewWorld = 1;
    static constexpr int32_t kViewLocation = 4;
    // At most this many transient objects are kept.
    static constexpr size_t kTransientLimit = 100;
    // Seconds over which the fog colour fades to a new sky's.
    static constexpr float kFogFadeSeconds = 30.0f;

    Interface();
    // Saves the chat history and clears the lists.
    ~Interface();

    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    Container& GetContainer() { return _container; }

    // The handle of the player's hero (0 none).
    uint32_t GetHeroHandle() const { return _heroHandle; }
    void SetHeroHandle(uint32_t handle) { _heroHandle = handle; }
    // The hero of the hero handle when it is a live global entity, else null.
    Entity* GetHero() const;
    // The robot of a hero (the player's hero when null): the live global
    // entity the hero holds as its container; null without one.
    Entity* GetRobot(const Entity* hero = nullptr) const;
    // The hovered robot when it is a live global entity, else null.
    Entity* GetMarkedEntity() const;

    // Whether an interactive object lies within reach of the player's
    // robot; a location always does.
    bool IsInReach(const Entity* entity) const;

    // Called by every ObserverInterface for the events 0 to 38 of the
    // subject it watches; the observer tells the watched subjects apart.
    void OnObservedChange(const ObserverRecord* record, Observer* observer, int event);

    // The latest changes OnObservedChange received (the last few), for the
    // debug overlay and the tests.
    struct ObservedChange {
        Observer* observer;
        int event;
        intptr_t a;
        intptr_t b;
    };
    const std::vector<ObservedChange>& GetObservedChanges() const { return _observedChanges; }

    // --- lifecycle
    // Drops every observer, list, marker and the sky; no weapon to fire.
    void ClearLists();
    // Back to the state before a world is loaded: lists, targets, flags and
    // the player's hero cleared, view state 0, the default camera, the
    // settings' move type and head display, no attached container.
    void Reset();
    // After the game-entered message: view state 1, the hero found by its
    // server id, observers on the world and the robot, the hero's chat
    // history, every dialog replaced by "Game", the window title and the
    // crash information with the clan the robot carries. The display
    // objects' models load first, also without a current world.
    void OnEnteredGame();
    // A server-ordered world change: every dialog and entity goes, the
    // worlds unload, the world name and start point are kept, the interface
    // resets (keeping the hero server id) and "Teleportation" opens.
    void StartTeleportation(const std::string& name, const int32_t point[3]);
    // The player's robot was destroyed: orders and markers dropped, the
    // inventories closed, "RobotDeath" opened with the parameter.
    void OnRobotDestroyed(intptr_t parameter);
    // Every answer to a hero request: the party flags cleared, the answer
    // shown on the login screen with the world name.
    void OnLoginResponse(uint8_t kind);

    // --- per frame and per tick
    // Once per frame after the fixed ticks (seconds).
    void Update(float dt);
    // Every 40 ms tick with a current world, outside view state 0: the idle
    // tracked objects leave the list (each entry of them once).
    void UpdateTrackedObjects();

    // --- tracked objects: units whose deferred server messages wait
    // Appends; a unit may stand there more than once.
    void AddTrackedObject(Entity* entity);
    bool IsTracked(const Entity* entity) const;
    // The same by the entity's handle.
    bool IsTrackedHandle(uint32_t handle) const { return _trackedCounts.contains(handle); }
    // A person walking, or standing with no animation or "Stay"; another
    // active with no animation or "Stay"; anything else always.
    static bool IsTrackedObjectIdle(const Entity& entity);
    const std::vector<uint32_t>& GetTrackedObjects() const { return _tracked; }

    // --- transient objects: world objects of prototype flag 0x2000
    const std::vector<uint32_t>& GetTransientObjects() const { return _transient; }

    // --- screens that follow modifier changes
    void AddModifierListener(int32_t itemId) { modifierListeners.push_back(itemId); }
    // Removes the first equal id.
    void RemoveModifierListener(int32_t itemId);
    // Event 35 with the two values to every listening item still open.
    void NotifyModifierListeners(intptr_t event, intptr_t argument);

    // --- dialog shortcuts
    void CloseInvInstDialog();
    void CloseInvCargoDialog();
    void CloseItemsAmountDialog();
    void CloseRobotDeathDialog();
    // Event 2 (refresh) to each open inventory, shop, storehouse and trade
    // screen, in a fixed order.
    void RefreshInventoryDialogs();

    // --- the view camera
    // The window position and depth of a world point; false (the outputs
    // untouched) for a point behind the eye or outside the depth range.
    bool ProjectToScreen(const engine::Vec3& point, float& x, float& y, float& depth) const;
    // Takes the whole record but the velocities; the eye height's velocity
    // becomes 0.
    void SetCameraBasis(const ViewCamera& record);
    // The robot, or the entity that contains it; null without a robot.
    Entity* GetFollowedObject() const;
    // The eye behind the followed object at the camera distance, its height
    // smoothed over the frame's seconds and, in the world, kept 100 above
    // the terrain.
    void FollowCamera(float dt);
    // A pointer drag of (dx, dy) pixels turns the camera about the followed
    // object; the velocities stop.
    void OrbitCamera(float dx, float dy);
    // The eye behind the followed object at the camera distance, in all
    // three coordinates; nothing without one.
    void PlaceEyeBehindFollowed();

    // --- world control: the world view's pointer events and the game keys;
    // whether the event was handled.
    bool OnWorldMouse(uint32_t event, const PointerEvent* pointer);
    bool OnKey(uint32_t event, int32_t key);

    // --- orders
    void StopMove();
    void SetMoveTarget(Entity* entity);
    // Fires at the unit and, with weapons, moves into their range.
    void SetAttackTarget(Entity* entity);
    void SetFireTarget(uint32_t handle);
    // Walks towards the cell of the point, in the world view only.
    void MoveToPoint(const engine::Vec3& point);
    // The server's answer to a move request (confirmed or rejected, the
    // cell it names): the move-request flag is cleared; a cell number of 0
    // changes nothing else.
    void SetRouteTarget(bool confirmed, uint16_t cellX, uint16_t cellY);
    // The route path from the robot to the route target, with its markers.
    void BuildRoute();
    bool HasRoute() const { return !_routePath.empty(); }
    bool IsAtRouteTarget() const;
    bool HasRouteTarget() const { return !(routeTarget.x == -1.0f && routeTarget.y == -1.0f && routeTarget.z == -1.0f); }
    const std::vector<engine::Vec3>& GetRoutePath() const { return _routePath; }
    void SetMoveType(bool speed);
    void ToggleMoveType();
    // The hostile rule for a unit clicked or chosen.
    bool IsHostile(const Entity& unit) const;

    // --- reach, hover, weapons
    Entity* FindNearestReachable(bool report);
    // The friendly location at the player's robot (its nation's or a
    // friend's, within the location radius + 100), looked up again only on
    // frames whose counter has bits 0x14 clear; none while the robot is
    // contained.
    Entity* FindLocationAtRobot();
    // The first deposit within 50 of the player's robot; none when the robot
    // cannot extract (parameter 30 at most 0.01) or is tracked.
    Entity* FindDepositNearRobot();
    void UpdateHover();
    void SetHoveredEntity(Entity* entity);
    void TryFireWeapon(float distance, size_t slot, int32_t value);
    void AutoAimSelectTarget();

    // --- markers
    void PlaceClickMarker(const engine::Vec3& point);
    void RemoveLastClickMarker();
    void DeleteRouteMarkers();
    void DrawClickMarkers(bool cameraMoved);
    void DrawRouteMarkers(bool cameraMoved);
    // --- sky and snow, owned here and drawn by the world view
    // The two sky objects, made on first use from prototypes 3936 and 3937
    // and stood at (0, 0, eye + 150,000) and (0, 0, eye); they carry no world.
    void PlaceSkyObjects();
    // In the snow season the snowfall, made on first use from prototype 134
    // and stood 80 above the eye; out of it nothing.
    void PlaceSnowEffect();
    void PlaceSnowEffect(bool snowSeason);
    // Null until placed, and after ClearLists.
    Entity* GetSkyObject(int index) const;
    Entity* GetSnowEffect() const { return _snowEffect.get(); }
    const std::vector<uint32_t>& GetClickMarkers() const { return _clickMarkers; }
    const std::vector<uint32_t>& GetRouteMarkers() const { return _routeMarkers; }

    // The route's target point; (-1, -1, -1) none.
    engine::Vec3 routeTarget{-1.0f, -1.0f, -1.0f};
    // Camera drag on; the press pending since (client ms, 0 none) and where.
    bool orbit = false;
    int32_t pressTime = 0;
    float pressPoint[2] = {};
    // The hovered robot: flag, hold counter and its window position.
    uint8_t hovered = 0;
    int32_t hoverHold = 0;
    float hoveredScreen[2] = {};
    // The points of the click marker.
    std::vector<engine::Vec3> clickPoints;
    // The world view's render context: its view matrix, time and fog.
    FrameParams renderContext;

    // --- weapons, sky, party
    // The reach and minimum range of the weapons in equipment slots 8 and 9.
    void UpdateWeaponStats();
    // The sky layer the server chose: the "Clear" or "Anomaly" list's entry
    // value modulo its length. Its texture (an entry of the world resources'
    // Shaders list) becomes the sky material's first, the sky before it the
    // second, and the fog fades to its colour. Without the layer's texture
    // or the sky material only the fade restarts.
    void ApplySkyBox(uint8_t clearFlag, uint32_t value) override;
    // Sets the player's robot's party flag, then marks by name.
    void MarkOwnPartyFlag();
    // Sets the party flag of every robot of the player's robot's world whose
    // display name is the player's robot's; whether any matched.
    bool MarkPartyFlagByName(bool value);
    // Outside view state 0: clears every robot's party flag in that world.
    void ClearPartyFlags();

    // 0 no game view, 1 world view, 4 inside a location.
    int32_t viewMode = 0;
    // The server id of the player's hero, from the game-entered message.
    int32_t heroServerId = 0;
    // Ticked with event 1 in every world tick; null when there is none.
    Entity* targetMarker = nullptr;
    // The world to load and the point to start from, set by the hero answer
    // and by a teleport.
    std::string worldName;
    int32_t startPoint[3] = {};
    // Set by the game view's reset: the game screen greets a new player.
    uint8_t newPlayerFlag = 0;
    ViewCamera camera;
    // The account's chat logs, opened on entering the game.
    ChatHistory chatHistory;
    // The HUD's chat lines and the lines the player sent.
    ChatStore chatStore;
    // Seconds since the sky last changed; the sky programs blend from the
    // old sky to the new one, and the fog colour fades, over the first 30.
    // No change has happened yet.
    float skyTransitionTime = kSkyTransitionSeconds;
    // The fog colour the 3D pass uses, fading from the previous to the
    // target one.
    float fogColor[3] = {0.67999f, 0.67999f, 0.67999f};
    float fogTarget[3] = {0.67999f, 0.67999f, 0.67999f};
    float fogPrevious[3] = {0.67999f, 0.67999f, 0.67999f};
    // The world resources' Shaders entry of the current sky's texture; 0
    // none yet.
    int32_t skyLayer = 0;
    // Weapon 1 reach and minimum, weapon 2 reach and minimum.
    float weaponRanges[4] = {};
    // Set, the terrain shows the weapon ranges as rings on the ground.
    uint8_t showWeaponRanges = 0;
    // The party members' positions for the global map.
    std::vector<PartyMarker> partyMarkers;
    std::vector<int32_t> modifierListeners;
    // Client time of the player's robot's last walk step.
    int32_t lastWalkTime = 0;
    uint8_t gmUnlocked = 0;
    uint8_t adminUnlocked = 0;
    // A use-weapon request awaits the server's answer (messages 122, 123).
    uint8_t weaponAnswerPending = 0;
    // The move-request flag: a walk request awaits the server's answer.
    uint8_t walkAnswerPending = 0;
    uint8_t hostileMarker = 0;
    uint8_t showHeadObjects = 0;
    uint8_t speedMoveType = 0;
    uint8_t autoAim = 0;
    uint8_t autoFire = 0;
    // The route-pending flag: the server confirmed the route's target.
    int32_t routeConfirmed = 0;
    uint32_t moveTarget = 0;
    uint32_t attackTarget = 0;
    uint32_t fireTarget = 0;
    // 0 none, 1 the weapon of slot 8, 2 that of slot 9.
    int32_t weaponToFire = 0;
    uint32_t hoveredEntity = 0;
    // The last answer of FindLocationAtRobot (0 none).
    uint32_t locationAtRobot = 0;
    // The entity the player selected (0 none).
    uint32_t selectedHandle = 0;
    // Set, any weapon may attack; clear, only repair weapons are used.
    uint8_t attackOrder = 0;
    int32_t frameCounter = 0;
    // The window's title, "<hero> <clan>" once in the game.
    std::string windowTitle;

    // The chat sink: the line formatted with the chat settings, a tray
    // notice for a received private message, the chat log of its channel
    // (channels 0 to 11), the chat store, and the HUD's display or the
    // flashing button of a hidden channel.
    void AddChatMessage(const ChatMessage& message);
    // The messages the sink received last (a few), for the debug overlay
    // and the tests.
    std::vector<ChatMessage> chatMessages;
    // The research and upgrade data of the open location or robot upgrade.
    UpgradeRequirements upgradeRequirements;

    int resetCalls = 0;
    int enteredGameCalls = 0;
    int refreshInventoryCalls = 0;
    // Every modifier notice sent to the listeners (event, argument).
    std::vector<std::pair<intptr_t, intptr_t>> modifierNotices;
    int updateTrackedObjectsCalls = 0;
    int updateCalls = 0;
    float lastUpdateTime = 0.0f;

    // A system line of the chat: the printf-style text (at most 2,047
    // characters) as a line on channel 9 from no sender.
    void PrintSystem(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    // Asks the resource registry for the models of the markers, the skies,
    // the ones shown soon after the entry and, in the snow season, the snow.
    void LoadDisplayModels();
    void OnRobotMoved();
    void OnWorldEntityCreated(Entity* entity);
    // The world control's shares of the frame update: the long press and
    // auto-aim run every frame; following, the weapon choice and firing only
    // while no answer is awaited. True when a shot was sent.
    void UpdatePressAndAim(int32_t now);
    bool UpdateOrders(int32_t now);
    void WalkRoute();
    void FollowMoveTarget();
    bool FireWeapons(int32_t now);
    // The fire target forgotten with its click marker and click points.
    void DropFireTarget();
    // The click marker put again over the fire target.
    void MarkFireTarget();
    void OnClick();
    // In speed mode a walk to cell (0, 0); in precise mode the route cleared.
    void StopHere();
    Entity* MakeMarker(int64_t prototypeId, const engine::Vec3& point);
    // An object of the prototype that stands in no world table; null
    // without the prototype.
    static std::unique_ptr<Entity> MakeDisplayObject(int64_t prototypeId);
    void CloseDialog(const char* name);

    Container _container;
    uint32_t _heroHandle = 0;
    std::vector<ObservedChange> _observedChanges;
    // Handles, so that a unit deleted while tracked simply leaves the list.
    std::vector<uint32_t> _tracked;
    // How often each handle is in the list: every waiting message asks
    // whether its unit is tracked, in every frame, among a thousand units.
    std::unordered_map<uint32_t, uint32_t> _trackedCounts;
    std::vector<uint32_t> _transient;
    std::unique_ptr<ObserverInterface> _worldObserver;
    std::unique_ptr<ObserverInterface> _robotObserver;
    // The location search's half side, taken from the settings once.
    float _locationRadius = -1.0f;
    std::unique_ptr<ObserverInterface> _moveObserver;
    std::unique_ptr<ObserverInterface> _attackObserver;
    std::unique_ptr<ObserverInterface> _fireObserver;
    // The sky objects stand in the view once the first frame in a world
    // placed them; until then a new sky shows at once, without a fade.
    bool _skyPlaced = false;
    // The player has been told that the chat logs cannot be written; once a
    // run, whatever the resets.
    bool _unsavedChatToldOnce = false;
    std::unique_ptr<Entity> _skyObjects[2];
    std::unique_ptr<Entity> _snowEffect;
    // Timers of the frame update (client ms of their last run).
    int32_t _premiumTimer = 0;
    UpdatePacer _hoverPacer;
    std::vector<engine::Vec3> _routePath;
    std::vector<uint32_t> _routeMarkers;
    std::vector<uint32_t> _clickMarkers;
    int32_t _followTimer = 0;
    int32_t _fireTimer = 0;
    int32_t _autoAimTimer = 0;
};

// Shows the disconnect text of the reason (0 to 5; any other as a lost
// connection) on the login screen when "Login" is open, else in the
// "Disconnect" dialog.
void ShowDisconnectReason(int reason);
// The reasons shown last (a few), for the debug overlay and the tests.
std::vector<int>& GetShownDisconnectReasons();
// The key of the reason's text.
const char* DisconnectReasonKey(int reason);

// Whether the hero's world can be entered: no model or texture still
// loading, and a current world whose terrain mesh is neither being built nor
// uploaded. A pending upload takes one step here, so that asking each tick
// brings the world to ready.
bool IsWorldReady();
