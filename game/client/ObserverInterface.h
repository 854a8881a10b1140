#pragma once

#include "game/model/ObserverDestroy.h"

class Interface;

// Hands the events 0 to 38 of its subject to the in-game interface, which
// tells its observers apart by their address.
class ObserverInterface : public ObserverDestroy {
public:
    ObserverInterface(Observers* subject, Interface& target);

    void OnNotify(int event, intptr_t a, intptr_t b) override;

private:
    Interface& _target;
};
