#pragma once

#include <cstdint>

class DialogManager;
class Entity;
class Interface;
class World;

namespace DlgWrk {
struct MenuDataGameMain;
} // namespace DlgWrk

// The in-game panel's context button "Action": what it offers is decided
// every tick from the player's robot, what stands at it and the fire target;
// E presses it.

// The action for the robot (codes 1 to 13, 0 none): activity first, then the
// fire target, the repair and upgrade cells of a friendly world, a
// location, a deposit, and leaving the location the robot is in.
int32_t DecideHudAction(Interface& view, Entity& robot, const DialogManager& manager);
// Decides again; a change slides the group in (from 0) or out (to 0) and
// sets the look. Nothing without a robot.
void UpdateHudAction(DlgWrk::MenuDataGameMain& s);
// Carries out the current action.
void PressHudAction(DlgWrk::MenuDataGameMain& s);
// Text and picture of the current action; the picture's lit form while the
// pointer is over the button.
void SetHudActionLook(DlgWrk::MenuDataGameMain& s);
// The tooltip key of an action code; null for 0 and unknown codes.
const char* HudActionTooltipKey(int32_t code);
// The button's click and hover hooks.
void InstallHudActionHooks(DlgWrk::MenuDataGameMain& s);

// The flags word of the robot's cell of the world's layer grid (0 outside
// the grid), and the cell's centre when asked for.
uint32_t HudCellFlags(World& world, const Entity& robot, float* centreX = nullptr, float* centreY = nullptr);
