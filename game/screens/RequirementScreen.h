#pragma once

#include "game/screens/RequirementRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Active;
class DialogItem;
class DialogManager;
class DialogText;

// The items the craft and restore screens both show requirements with,
// looked up by name from the dialog's root on every opening (null where the
// layout lacks one).
struct RequirementScreen {
    // Binding null forgets them all.
    void Bind(DialogItem* rootItem);
    // Clears the three texts and resets every row (its display instance
    // destroyed).
    void Reset() const;
    // An item requirement in the row of that index, checked against the
    // player's robot; false only when it is shown and not held (a row past
    // the last, or an id naming no item, shows nothing).
    bool ShowItem(size_t row, int64_t prototypeId, int64_t amount) const;
    // The group's item entries in the rows, in order; whether all shown are
    // held.
    bool ShowItems(const std::vector<GroupMember>& items) const;

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    DialogItem* toolTips = nullptr;
    DialogText* needMoney = nullptr;
    DialogText* needMoney1 = nullptr;
    DialogText* needEngineering = nullptr;
    RequirementPatterns patterns;
    std::vector<RequirementRow> rows;
};

// The named child as a text or an image; null when missing or of another
// kind.
DialogText* FindChildText(DialogItem* parent, const char* name);
DialogImage* FindChildImage(DialogItem* parent, const char* name);

// The holder whose contents the requirement rows of these screens check:
// the player's robot; null without one.
const Active* PlayerRobotHolder();
// A money or skill requirement against the player's hero's parameter (0
// without a hero), coloured and shown with its enabled flag set; whether it
// is met.
bool ShowHeroRequirement(DialogText* text, int64_t required, uint32_t heroParameter);
