#pragma once

namespace DlgWrk {

// The state of the chat options pop-up ("ChatOption"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataChatOptionMain {};

// The object while it exists, else null.
extern MenuDataChatOptionMain* MenuDataChatOptionMainInstance;

} // namespace DlgWrk
