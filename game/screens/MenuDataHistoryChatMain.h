#pragma once

namespace DlgWrk {

// The state of the chat history viewer ("HistoryChat"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataHistoryChatMain {};

// The object while it exists, else null.
extern MenuDataHistoryChatMain* MenuDataHistoryChatMainInstance;

} // namespace DlgWrk
