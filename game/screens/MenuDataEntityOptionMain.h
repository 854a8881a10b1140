#pragma once

#include "game/screens/OptionMenuItems.h"

namespace DlgWrk {

// The state of the entity options pop-up ("EntityOption"),
// kept from the dialog manager's construction to its destruction.
struct MenuDataEntityOptionMain : OptionMenuItems {};

// The object while it exists, else null.
extern MenuDataEntityOptionMain* MenuDataEntityOptionMainInstance;

} // namespace DlgWrk
