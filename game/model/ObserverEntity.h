#pragma once

#include "game/model/ObserverDestroy.h"

class Entity;

// Lets an entity watch another subject: each event reaches the target as
// entity event 30 with the subject's event and the record {observer, a, b}.
class ObserverEntity : public ObserverDestroy {
public:
    ObserverEntity(Observers* subject, Entity* target);

    void OnNotify(int event, intptr_t a, intptr_t b) override;

    Entity* GetTarget() const { return _target; }

private:
    Entity* _target;
};
