#pragma once

#include "game/ui/ChatHistoryStandIn.h"
#include "game/ui/ChatMessage.h"
#include "game/ui/Container.h"
#include "game/ui/PartyMarker.h"
#include "game/ui/UpgradeRequirements.h"
#include "game/ui/ViewCameraStandIn.h"
#include "game/world/SkyBoxSink.h"
#include "game/world/ToolkitClientHooks.h"

#include <cstdint>
#include <string>
#include <vector>

class Entity;
class Observer;
struct ObserverRecord;

// The player's controller of the world view: here its attached container,
// its reach test, the handler its observers report to, the sky the server's
// sky-box updates reach, and what the client root's tick, frame and reset
// use of it (the passes are counted).
class Interface : public SkyBoxSink {
public:
    Interface();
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

    // Whether an interactive object lies within reach of the player's
    // robot; a location always does.
    bool IsInReach(const Entity* entity) const;

    // Called by every ObserverInterface for the events 0 to 38 of the
    // subject it watches; the observer tells the watched subjects apart.
    void OnObservedChange(const ObserverRecord* record, Observer* observer, int event);

    // A change as OnObservedChange received it.
    struct ObservedChange {
        Observer* observer;
        int event;
        intptr_t a;
        intptr_t b;
    };
    const std::vector<ObservedChange>& GetObservedChanges() const { return _observedChanges; }

    // Back to the state of a new world: lists, selection and the player's
    // hero id cleared, the default camera.
    void Reset();
    // Run by every world tick: removes the tracked objects that are done.
    void UpdateTrackedObjects();
    // Camera blend and markers of the frame; the sky-transition time
    // advances by the frame's time.
    void Update(float dt);
    // The sky layer the server chose (see InterfaceSkyBoxStandIn.h).
    void ApplySkyBox(uint8_t clearFlag, uint32_t value) override;

    // 0 no game view, 1 world view, 4 inside a location.
    int32_t viewMode = 0;
    // The server id of the player's hero, from the game-entered message.
    int32_t heroServerId = 0;
    // Ticked with event 1 in every world tick; null when there is none.
    Entity* targetMarker = nullptr;
    // The world to load and the point to start from, set by the hero answer.
    std::string worldName;
    int32_t startPoint[3] = {};
    // Set by the game view's reset: the game screen greets a new player.
    uint8_t newPlayerFlag = 0;
    uint8_t attackPending = 0;
    ViewCamera camera;
    ChatHistory chatHistory;
    // Seconds since the sky last changed; the sky programs blend from the
    // old sky to the new one over the first 30. No change has happened yet.
    float skyTransitionTime = kSkyTransitionSeconds;

    int resetCalls = 0;
    int updateTrackedObjectsCalls = 0;
    int updateCalls = 0;
    float lastUpdateTime = 0.0f;

    // Reached from the client; the full interface fills these in.
    // The entities whose latest action is still playing out: messages about
    // them wait. The tick drops a person once its action is 7, or 1 with
    // animation 0 or 1; another active once its animation is 0 or 1; any
    // other entity at once.
    void AddTrackedObject(Entity* entity);
    bool IsTracked(const Entity* entity) const;
    const std::vector<uint32_t>& GetTrackedObjects() const { return _tracked; }
    // The chat sink: every line, in order.
    void AddChatMessage(const ChatMessage& message) { chatMessages.push_back(message); }
    std::vector<ChatMessage> chatMessages;
    void OnEnteredGame() { ++enteredGameCalls; }
    int enteredGameCalls = 0;
    // Leaves the world for the named one (the teleport screen loads it).
    void StartTeleportation(const std::string& world, const float point[3]);
    std::string teleportWorld;
    float teleportPoint[3] = {};
    int teleportCalls = 0;
    // The server's answer to a move request: clears the request flag and,
    // unless a coordinate is 0, takes the cell as the route's target;
    // confirmed, the route is pending.
    void SetRouteTarget(bool confirmed, uint16_t cellX, uint16_t cellY);
    void BuildRoute() { ++buildRouteCalls; }
    bool HasRoute() const { return routeTargetX != 0 && routeTargetY != 0; }
    uint16_t routeTargetX = 0;
    uint16_t routeTargetY = 0;
    uint8_t moveRequestPending = 0;
    uint8_t routePending = 0;
    int buildRouteCalls = 0;
    // Game-clock time of the player's robot's last step.
    int32_t lastWalkTime = 0;
    // Dialog event 35 with the event and argument for every subscriber.
    void NotifyModifierListeners(int event, int32_t argument);
    std::vector<std::pair<int, int32_t>> modifierNotices;
    // Refreshes the open inventory screens.
    void RefreshInventoryDialogs() { ++refreshInventoryCalls; }
    int refreshInventoryCalls = 0;
    // The party flags of the persons of the player's robot's world.
    void MarkOwnPartyFlag();
    bool MarkPartyFlagByName(uint8_t value);
    void ClearPartyFlags();
    std::vector<PartyMarker> partyMarkers;
    UpgradeRequirements upgradeRequirements;

private:
    std::vector<uint32_t> _tracked;
    Container _container;
    uint32_t _heroHandle = 0;
    std::vector<ObservedChange> _observedChanges;

public:
    // Reached from the client; the full interface fills these in.
    // Shows the answer of a hero choice or creation on the login screen.
    void OnLoginResponse(uint8_t kind) { loginResponseKinds.push_back(kind); }
    std::vector<uint8_t> loginResponseKinds;
    // The entity the player selected (0 none).
    uint32_t selectedHandle = 0;
    // Set, any weapon may attack; clear, only repair weapons are used.
    uint8_t attackOrder = 0;
};
