#pragma once

class DialogItem;
class DialogManager;

namespace DlgWrk {

// The items of an open option pop-up ("ChatOption", "EntityOption"), none
// while it is closed: its root, where its items are looked for, the
// tooltip item, and "Prototype", the hidden button whose width and height
// size the menu's buttons.
struct OptionMenuItems {
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    DialogItem* searchRoot = nullptr;
    DialogItem* toolTips = nullptr;
    DialogItem* prototype = nullptr;
};

} // namespace DlgWrk
