#pragma once

namespace DlgWrk {

// The state of the polls ("Poll"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataPollMain {};

// The object while it exists, else null.
extern MenuDataPollMain* MenuDataPollMainInstance;

} // namespace DlgWrk
