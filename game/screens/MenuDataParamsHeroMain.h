#pragma once

#include "game/client/PointsRecord.h"
#include "game/screens/AnimationDialogData.h"
#include "game/screens/ScreenWorkers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DialogButton;
class DialogItem;
class DialogManager;
class DialogProgress;
class DialogText;
class DialogTextField;
class ObserverDialog;

namespace DlgWrk {

// The state of the hero parameters screen ("ParamsHero"),
// kept from the dialog manager's construction to its destruction: the open
// screen's items (none while it is closed), the points the player moves
// before "Apply", the dialog to open once this one has slid out and the
// observers of the hero and its robot.
struct MenuDataParamsHeroMain {
    MenuDataParamsHeroMain();
    ~MenuDataParamsHeroMain();
    MenuDataParamsHeroMain(const MenuDataParamsHeroMain&) = delete;
    MenuDataParamsHeroMain& operator=(const MenuDataParamsHeroMain&) = delete;

    // The callback "Menu_ParamsHero_Animation" and the animation "Animation".
    class Data : public AnimationDialogData {
    public:
        Data()
            : AnimationDialogData("ParamsHero", "Menu_ParamsHero_Animation", Menu_ParamsHero_Animation)
        {
        }
    };

    // The five skills the buttons move: weapon, shield, armour, hold,
    // energy.
    static constexpr size_t kMovableSkills = 5;
    static constexpr size_t kSkillLines = 9;
    static constexpr size_t kWeaponLines = 9;

    // A name or alias panel.
    struct ChangePanel {
        DialogItem* panel = nullptr;
        DialogTextField* edit = nullptr;
        DialogText* text = nullptr;
        DialogItem* ok = nullptr;
        DialogItem* cancel = nullptr;
    };

    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogItem* apply = nullptr;
        ChangePanel changeName;
        ChangePanel changeAlias;
        DialogItem* nationImage = nullptr;
        DialogText* heroName = nullptr;
        DialogText* heroNameAlias = nullptr;
        DialogText* heroLevel = nullptr;
        DialogText* heroLevelNation = nullptr;
        DialogText* heroExp = nullptr;
        DialogText* heroNation = nullptr;
        DialogText* heroCrimeStatus = nullptr;
        DialogText* heroMoney = nullptr;
        DialogText* heroMoneyEx = nullptr;
        DialogText* paramsPoint = nullptr;
        DialogText* paramsPointFree = nullptr;
        DialogItem* paramsPointFreeImage = nullptr;
        DialogItem* premiumAccount = nullptr;
        DialogItem* premiumAccountNo = nullptr;
        DialogItem* premiumAccountBuy = nullptr;
        DialogText* premiumAccountExtend = nullptr;
        // Precision, trade, extraction, engineering: the bytes of base 4.
        std::array<DialogProgress*, 4> bars{};
        std::array<DialogItem*, kMovableSkills> decrease{};
        std::array<DialogItem*, kMovableSkills> increase{};
        // "ExpGroup1" and "ExpGroup2" of "SkillTexts" and of "Skill".
        std::array<DialogItem*, 2> captionPages{};
        std::array<DialogItem*, 2> weaponPages{};
        std::array<DialogText*, kSkillLines> skillLines{};
        std::array<DialogText*, kWeaponLines> weaponLines{};
        DialogItem* moreSkillExp = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    // The pending redistribution: points placed (added) and taken back
    // (removed), laid out as message 208 sends them; free points spent and
    // points bought back.
    PointsRecord added;
    PointsRecord removed;
    uint8_t spent = 0;
    uint8_t boughtBack = 0;
    // The root's id while it is in the Interface's list of dialogs that
    // follow modifier changes; 0 when it is not.
    int32_t listening = 0;
    std::unique_ptr<ObserverDialog> heroObserver;
    std::unique_ptr<ObserverDialog> robotObserver;
};

// The object while it exists, else null.
extern MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance;

} // namespace DlgWrk
