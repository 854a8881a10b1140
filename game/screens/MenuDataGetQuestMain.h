#pragma once

#include "game/client/DataMessages.h"

#include <memory>
#include <vector>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// The state of the quest offers ("LocGetQuests"), kept from the dialog
// manager's construction to its destruction: the open screen's root and
// items (none while it is closed), the observer of the player's hero and
// the offers of the last message 148, which stay between openings.
struct MenuDataGetQuestMain {
    MenuDataGetQuestMain();
    ~MenuDataGetQuestMain();
    MenuDataGetQuestMain(const MenuDataGetQuestMain&) = delete;
    MenuDataGetQuestMain& operator=(const MenuDataGetQuestMain&) = delete;

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* questList = nullptr;
        DialogItem* questDesc = nullptr;
        DialogItem* getQuest = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    std::unique_ptr<ObserverDialog> heroObserver;
    std::vector<QuestOffer> offers;
};

// The object while it exists, else null.
extern MenuDataGetQuestMain* MenuDataGetQuestMainInstance;

} // namespace DlgWrk
