#pragma once

namespace DlgWrk {

// The state of the quest log,
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataQuestsMain {};

// The object while it exists, else null.
extern MenuDataQuestsMain* MenuDataQuestsMainInstance;

} // namespace DlgWrk
