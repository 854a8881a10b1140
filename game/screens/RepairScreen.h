#pragma once

class Active;
class Entity;

// The repair screen "Repair" (workers Menu_Repair and Image_SlotItemRepair,
// ScreenWorkers.h): open while the player's robot stands on a repair cell,
// it turns the robot in a model view, shows what repairing the body, all of
// the robot's items and the items put into its slots costs, sends the
// repair and reload requests and asks for the automatic repair.

// Whether a repair slot takes the item: no design, nothing marked as not
// repairable.
bool IsRepairableItem(const Entity& item);
// Durability over maximum durability; 0 without a maximum.
double RepairShare(const Active& active);
