#pragma once

#include <vector>

// Shows the disconnect text of the reason (0 to 5) on the login screen or in
// the "Disconnect" dialog. The in-game interface replaces this file; the
// reasons are recorded for the tests.
void ShowDisconnectReason(int reason);
std::vector<int>& GetShownDisconnectReasons();
