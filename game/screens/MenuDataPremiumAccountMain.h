#pragma once

namespace DlgWrk {

// The state of the premium account purchase,
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataPremiumAccountMain {};

// The object while it exists, else null.
extern MenuDataPremiumAccountMain* MenuDataPremiumAccountMainInstance;

} // namespace DlgWrk
