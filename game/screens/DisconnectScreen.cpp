#include "game/client/Client.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"

#include <cstdint>

// The notice of an ended connection ("Disconnect"): it shows the reason it
// is opened with and ends the connection at once; the game is out of view.
// The notice stays until the player leaves it.

namespace {

constexpr int32_t kReasonText = 2;

void openedDisconnect(DialogItem* root, const char* reason)
{
    DialogItem* item = FindLocalItem(root, kReasonText);
    if (DialogText* text = item ? item->AsText() : nullptr) {
        text->SetReadyText(reason ? reason : "");
        text->Relayout();
    }
    if (Client* client = GlobalClient) {
        client->Disconnect();
        client->interface.viewMode = Interface::kViewNone;
    }
}

} // namespace

int32_t Menu_Disconnect(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventOpened)
        openedDisconnect(item, reinterpret_cast<const char*>(a));
    return DialogItemDefaultWorker(item, event, a, p);
}
