#pragma once

#include "game/model/Observer.h"

// The base of every concrete observer.
class ObserverDestroy : public Observer {
public:
    using Observer::Observer;
};
