#pragma once

#include "game/model/ObserverDestroy.h"

#include <cstdint>

// Tells a dialog item, found by its id, that its subject changed: the item's
// worker receives dialog event 35 with the subject's event and the record
// {observer, a, b}. A dialog that is gone is skipped.
class ObserverDialog : public ObserverDestroy {
public:
    ObserverDialog(Observers* subject, int32_t dialogId);

    void OnNotify(int event, intptr_t a, intptr_t b) override;

    int32_t GetDialogId() const { return _dialogId; }

protected:
    // Hands the event and the record {this, a, b} to the dialog's worker.
    void CallDialog(int event, intptr_t a, intptr_t b);

private:
    int32_t _dialogId;
};
