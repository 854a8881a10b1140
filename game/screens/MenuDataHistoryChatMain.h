#pragma once

#include <cstdint>

class DialogItem;
class DialogManager;

namespace DlgWrk {

// The state of the chat history viewer ("HistoryChat"), kept from the
// dialog manager's construction to its destruction: the items of the open
// viewer (none while it is closed) and the channel it shows, which outlives
// the viewer.
struct MenuDataHistoryChatMain {
    static constexpr int32_t kChannels = 12;

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    DialogItem* searchRoot = nullptr;
    DialogItem* toolTips = nullptr;
    DialogItem* messageList = nullptr;
    DialogItem* slider = nullptr;
    DialogItem* flagsChannel = nullptr;
    // "Ch0" to "Ch11" inside "FlagsChannel", numbered right after it.
    DialogItem* channels[kChannels] = {};
    DialogItem* quote = nullptr;
    DialogItem* selectedWorks = nullptr;
    DialogItem* deleteLine = nullptr;
    DialogItem* clear = nullptr;
    int32_t shownChannel = 2;
};

// The object while it exists, else null.
extern MenuDataHistoryChatMain* MenuDataHistoryChatMainInstance;

} // namespace DlgWrk
