#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/RequirementRows.h"

#include <memory>
#include <vector>

class DialogButton;
class DialogImage;
class DialogItem;
class DialogList;
class DialogManager;
class DialogSlider;
class DialogText;
class ObserverDialog;

namespace DlgWrk {

// The state of the research screen ("LocResearch"), kept from the dialog
// manager's construction to its destruction: the open screen's root and
// items (none while it is closed) and the observers of the items lying in
// the design and bonus slots.
struct MenuDataResearchMain {
    MenuDataResearchMain();
    ~MenuDataResearchMain();
    MenuDataResearchMain(const MenuDataResearchMain&) = delete;
    MenuDataResearchMain& operator=(const MenuDataResearchMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogText* needMoney = nullptr;
        DialogText* needMoney1 = nullptr;
        DialogText* stage = nullptr;
        DialogText* stageText = nullptr;
        DialogText* currentUpgrade = nullptr;
        RequirementPatterns patterns;
        // The design and bonus pictures carry the dropped inventory items
        // (not owned), the result picture the preview the screen owns.
        DialogImage* designPicture = nullptr;
        DialogImage* designFrame = nullptr;
        DialogImage* resultPicture = nullptr;
        DialogImage* resultFrame = nullptr;
        DialogImage* bonusPicture = nullptr;
        DialogImage* bonusFrame = nullptr;
        // The component rows; their pictures carry display instances.
        std::vector<RequirementRow> rows;
        DialogItem* listWindow = nullptr;
        DialogList* list = nullptr;
        DialogSlider* slider = nullptr;
        DialogButton* research = nullptr;
        DialogButton* showList = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    std::unique_ptr<ObserverDialog> designObserver;
    std::unique_ptr<ObserverDialog> bonusObserver;
};

// The object while it exists, else null.
extern MenuDataResearchMain* MenuDataResearchMainInstance;

} // namespace DlgWrk
