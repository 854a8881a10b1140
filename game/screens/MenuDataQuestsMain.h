#pragma once

#include <memory>
#include <vector>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// The state of the quest log ("Quests"), kept from the dialog manager's
// construction to its destruction: the open screen's root and items (none
// while it is closed) and one observer per listed quest.
struct MenuDataQuestsMain {
    MenuDataQuestsMain();
    ~MenuDataQuestsMain();
    MenuDataQuestsMain(const MenuDataQuestsMain&) = delete;
    MenuDataQuestsMain& operator=(const MenuDataQuestsMain&) = delete;

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* questList = nullptr;
        DialogItem* questDesc = nullptr;
        DialogItem* questCancel = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    std::vector<std::unique_ptr<ObserverDialog>> questObservers;
};

// The object while it exists, else null.
extern MenuDataQuestsMain* MenuDataQuestsMainInstance;

} // namespace DlgWrk
