#include "game/client/ObsEntCnt.h"

#include "game/model/SubjectEvents.h"
#include "game/client/Container.h"

ObsEntCnt::ObsEntCnt(Observers* entity, Container* container)
    : ObserverDestroy(entity)
    , _container(container)
{
}

void ObsEntCnt::OnNotify(int event, intptr_t a, intptr_t b)
{
    Container* container = _container;
    if (event != kSubjectDestroyed) {
        container->Notify(event, a, b);
        return;
    }
    // Ending the attachment deletes this watcher: nothing of it is touched
    // afterwards.
    container->SetState(Container::kDetachRequested);
    container->OnDetached();
}
