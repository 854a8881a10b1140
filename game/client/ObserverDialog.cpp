/*
 * Relays a watched subject's events to a dialog item's worker, looking the item up by id on every
 * call so that a closed dialog is simply skipped.
 */
#include "game/client/ObserverDialog.h"

#include "game/client/Client.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"

namespace {

// The dialog event of a watched subject's change.
constexpr int kDialogSubjectChanged = 35;

} // namespace

ObserverDialog::ObserverDialog(Observers* subject, int32_t dialogId)
    : ObserverDestroy(subject)
    , _dialogId(dialogId)
{
}

void ObserverDialog::OnNotify(int event, intptr_t a, intptr_t b)
{
    CallDialog(event, a, b);
}

void ObserverDialog::CallDialog(int event, intptr_t a, intptr_t b)
{
    if (!GlobalClient)
        return;
    DialogItem* item = GlobalClient->dialogManager.FindItem(_dialogId);
    // An item without a worker has nowhere to deliver the event, so the event is dropped.
    if (!item || !item->worker)
        return;
    // The record is a local and lives only for the worker call, so the worker must copy anything
    // it keeps from it.
    ObserverRecord record{this, a, b};
    item->worker(item, kDialogSubjectChanged, event, reinterpret_cast<intptr_t>(&record));
}
