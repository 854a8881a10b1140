/*
 * Keeps the last state given in a program-wide pointer and passes its raw pointer to the "Trade"
 * dialog. The state stays owned here until the next open replaces it.
 */
#include "game/screens/TradeScreenStandIn.h"

#include "game/ui/DialogInfo.h"
#include "game/ui/DialogManager.h"

namespace {

std::unique_ptr<TradeState>& OpenedState()
{
    static std::unique_ptr<TradeState> state;
    return state;
}

} // namespace

bool OpenTradeScreen(DialogManager& dialogs, std::unique_ptr<TradeState> state)
{
    // Assigning frees the state from any earlier open.
    OpenedState() = std::move(state);
    return dialogs.OpenDialog("Trade", reinterpret_cast<intptr_t>(OpenedState().get()));
}

const TradeState* GetOpenedTradeState()
{
    return OpenedState().get();
}

bool CloseTradeScreen(DialogManager& dialogs)
{
    DialogInfo* info = dialogs.GetDialogInfo("Trade");
    if (!info || !info->openRoot)
        return false;
    dialogs.DestroyItem(info->openRoot);
    info->openRoot = nullptr;
    return true;
}
