#pragma once

#include "game/client/ObserverDialog.h"

// Waits on the client for one processed message (event 41 with the awaited
// message id) or the client's end (event 0), tells its dialog as
// ObserverDialog does with the record {observer, b, 0}, and deletes itself:
// make it with new and let it go.
class ObserverClientDialog : public ObserverDialog {
public:
    static constexpr int32_t kDefaultAwaitedMessage = 100;

    ObserverClientDialog(Observers* client, int32_t dialogId);

    void OnNotify(int event, intptr_t a, intptr_t b) override;

    int32_t GetAwaitedMessage() const { return _awaitedMessage; }
    void SetAwaitedMessage(int32_t message) { _awaitedMessage = message; }

private:
    int32_t _awaitedMessage = kDefaultAwaitedMessage;
};
