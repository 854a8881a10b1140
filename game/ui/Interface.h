#pragma once

#include "game/ui/Container.h"
#include "game/world/SkyBoxSink.h"

#include <cstdint>
#include <vector>

class Entity;
class Observer;
struct ObserverRecord;

// The player's controller of the world view: here its attached container,
// its reach test, the handler its observers report to and the sky the
// server's sky-box updates reach.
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

    // Back to the state of a new world.
    void Reset();

    // The sky layer the server chose (see InterfaceSkyBoxStandIn.h).
    void ApplySkyBox(uint8_t clearFlag, uint32_t value) override;

private:
    Container _container;
    uint32_t _heroHandle = 0;
    std::vector<ObservedChange> _observedChanges;
};
