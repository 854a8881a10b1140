#pragma once

#include "game/screens/OptionMenuItems.h"

namespace DlgWrk {

// The state of the chat options pop-up ("ChatOption"),
// kept from the dialog manager's construction to its destruction.
struct MenuDataChatOptionMain : OptionMenuItems {};

// The object while it exists, else null.
extern MenuDataChatOptionMain* MenuDataChatOptionMainInstance;

} // namespace DlgWrk
