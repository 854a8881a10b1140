#pragma once

#include "game/client/DataMessages.h"

#include <cstdint>
#include <string>
#include <vector>

class DialogItem;
class DialogManager;

namespace DlgWrk {

// The state of the polls ("Poll"), kept from the dialog manager's
// construction to its destruction: the open screen's root and items (none
// while it is closed), the page shown (chosen category, shown poll), the
// tokens and the sort, and the server's poll list and last poll, which stay
// between openings.
struct MenuDataPollMain {
    struct Items {
        DialogItem* contentList = nullptr;
        DialogItem* contentListRang = nullptr;
        DialogItem* content = nullptr;
        DialogItem* caption = nullptr;
        DialogItem* pagePrev = nullptr;
        DialogItem* addAnswer = nullptr;
        DialogItem* poll = nullptr;
        DialogItem* addAnswerText = nullptr;
        DialogItem* sliderAnswer = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    std::string chosenCategory;
    // Empty while no poll is shown.
    std::string shownTitle;
    // The value that ended the last poll list; sent with every list request.
    uint32_t listToken = 0;
    // Variants ordered by text, else by their vote count.
    bool sortByText = true;
    std::vector<PollListEntry> list;
    PollDetails details;
    // StringHash of the poll's name: how requests name the poll.
    uint32_t nameHash = 0;
    // Game time of the last periodic request; unset until the first tick.
    bool stamped = false;
    int32_t stamp = 0;
};

// The object while it exists, else null.
extern MenuDataPollMain* MenuDataPollMainInstance;

} // namespace DlgWrk
