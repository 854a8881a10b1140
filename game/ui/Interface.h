#pragma once

#include "game/ui/Container.h"

#include <cstdint>
#include <vector>

class Entity;
class Observer;
struct ObserverRecord;

// The player's controller of the world view: here its attached container,
// its reach test and the handler its observers report to.
class Interface {
public:
    Interface();
    ~Interface();

    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    Container& GetContainer() { return _container; }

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

private:
    Container _container;
    std::vector<ObservedChange> _observedChanges;
};
