/*
 * Forwards a subject's low-numbered events to the in-game interface, tagged with this observer's
 * address.
 */
#include "game/client/ObserverInterface.h"

#include "game/client/Interface.h"

namespace {

constexpr unsigned kLastForwardedEvent = 38;

} // namespace

ObserverInterface::ObserverInterface(Observers* subject, Interface& target)
    : ObserverDestroy(subject)
    , _target(target)
{
}

void ObserverInterface::OnNotify(int event, intptr_t a, intptr_t b)
{
    // The unsigned cast folds negative events into the skipped range: -1 becomes 4294967295, which
    // is above 38.
    if (static_cast<unsigned>(event) > kLastForwardedEvent)
        return;
    ObserverRecord record{this, a, b};
    // The record lives only during this call.
    _target.OnObservedChange(&record, this, event);
}
