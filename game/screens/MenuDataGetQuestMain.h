#pragma once

namespace DlgWrk {

// The state of the quest offers,
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataGetQuestMain {};

// The object while it exists, else null.
extern MenuDataGetQuestMain* MenuDataGetQuestMainInstance;

} // namespace DlgWrk
