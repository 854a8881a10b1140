/*
 * Records each shown reason, in order, in one function-static list.
 */
#include "game/ui/DisconnectReasonStandIn.h"

void ShowDisconnectReason(int reason)
{
    GetShownDisconnectReasons().push_back(reason);
}

std::vector<int>& GetShownDisconnectReasons()
{
    static std::vector<int> reasons;
    return reasons;
}
