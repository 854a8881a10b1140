#pragma once

#include "game/screens/TradeState.h"

#include <memory>

class DialogManager;

// Opens "Trade" with the state and the trade kind. Until the trade screen
// takes the state over, the last one opened is kept here.
bool OpenTradeScreen(DialogManager& dialogs, std::unique_ptr<TradeState> state);
const TradeState* GetOpenedTradeState();
// Closes the trade screen when it is open; true when it was.
bool CloseTradeScreen(DialogManager& dialogs);
