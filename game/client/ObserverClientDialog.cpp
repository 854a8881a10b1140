/*
 * A one-shot dialog observer that acts on the subject's end or on one processed message, then
 * destroys itself.
 */
#include "game/client/ObserverClientDialog.h"

#include "game/model/SubjectEvents.h"

ObserverClientDialog::ObserverClientDialog(Observers* client, int32_t dialogId)
    : ObserverDialog(client, dialogId)
{
}

void ObserverClientDialog::OnNotify(int event, intptr_t a, intptr_t b)
{
    // Any other event, or a processed message that is not the awaited one, is ignored, and the
    // observer stays registered.
    if (event != kSubjectDestroyed && !(event == kClientMessageProcessed && a == _awaitedMessage))
        return;
    // The subject's b is passed as the record's a, and the record's b is 0.
    CallDialog(event, b, 0);
    // Nothing of the object may be used after this, so it must have been made with new.
    delete this;
}
