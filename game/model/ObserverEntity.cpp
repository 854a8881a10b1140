/*
 * Forwards each notification of its subject to the target entity as the watched-changed event,
 * with the subject's event and a record address.
 */
#include "game/model/ObserverEntity.h"

#include "game/model/Entity.h"
#include "game/model/SubjectEvents.h"

ObserverEntity::ObserverEntity(Observers* subject, Entity* target)
    : ObserverDestroy(subject)
    , _target(target)
{
}

void ObserverEntity::OnNotify(int event, intptr_t a, intptr_t b)
{
    // The record lives on the stack for this call only, so the target must not keep its address.
    ObserverRecord record{this, a, b};
    if (_target)
        _target->HandleEvent(kEntityWatchedChanged, event, reinterpret_cast<intptr_t>(&record));
}
