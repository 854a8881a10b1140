#pragma once

#include "game/ui/DialogItem.h"

#include <cstdint>

class DialogText;
class Entity;

// A small pop-up that follows the pointer and describes the item under it:
// a background image (first child) and a text (second child), filled from
// the item's Info text or by asking the item (event 32). The robot tooltip
// ("ToolTipsRobotFunction") has named children instead and shows a robot's
// values with its turning model.
class DialogToolTips : public DialogItem {
public:
    // The robot tooltip's model turns this far about the vertical axis per
    // tick (the quaternion's half angle is 0.0045692613).
    static constexpr float kTurnPerTick = 0.00913852f;

    explicit DialogToolTips(DialogManager& manager);
    ~DialogToolTips() override;

    uint32_t GetType() const override;
    DialogToolTips* AsToolTips() override { return this; }

    // The pointer entered the item of that id (report 16).
    int32_t OnItemEntered(int32_t itemId);
    // The pointer left an item (report 17).
    void OnItemLeft();

    // The item described now; 0 none.
    int32_t describedId = 0;
};

// The tooltip's default worker: the reports 16 and 17 of the items below
// it; everything else to the default worker.
int32_t DialogToolTipsWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Fills the robot tooltip's named children from a robot.
void FillRobotTooltip(DialogItem& tooltip, Entity& robot);
