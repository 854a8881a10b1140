#pragma once

#include "game/screens/TradeState.h"

#include <memory>

class DialogManager;

// Opens "Trade" with the state, which the screen then owns. When the screen
// cannot open (or does not take the state) the state is freed here.
bool OpenTradeScreen(DialogManager& dialogs, std::unique_ptr<TradeState> state);
// Closes the trade screen when it is open; true when it was.
bool CloseTradeScreen(DialogManager& dialogs);
// The state of the open trade screen; null while none is open.
const TradeState* GetOpenTradeState();
