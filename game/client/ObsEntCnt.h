#pragma once

#include "game/model/ObserverDestroy.h"

class Container;

// Watches the attached container entity for the container: relays the
// entity's events to the container's observers, and ends the attachment
// when the entity is destroyed.
class ObsEntCnt : public ObserverDestroy {
public:
    ObsEntCnt(Observers* entity, Container* container);

    void OnNotify(int event, intptr_t a, intptr_t b) override;

private:
    Container* _container;
};
