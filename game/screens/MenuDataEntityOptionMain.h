#pragma once

namespace DlgWrk {

// The state of the entity options pop-up ("EntityOption"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataEntityOptionMain {};

// The object while it exists, else null.
extern MenuDataEntityOptionMain* MenuDataEntityOptionMainInstance;

} // namespace DlgWrk
