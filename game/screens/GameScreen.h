#pragma once

#include <cstdint>
#include <string>

class DialogItem;
class Entity;

// The in-game panel "Game" (worker Menu_Game, ScreenWorkers.h): what the
// rest of the game asks of it. Each call does nothing while the panel is
// closed or lacks the item it needs.

// The robot took damage: its life frame flashes when the damage is more than
// a tenth of its life.
void FlashRobotHPFrame(int32_t damage);
// A shot failed for lack of energy.
void FlashRobotEnergyFrame();
// The robot is overloaded.
void FlashRobotCapacityFrame();
// A quest changed.
void FlashQuestsButton();
// The hero gained something to spend; restarts a flashing already running,
// nothing while "ParamsHero" is open.
void FlashHeroParamsButton();
// The parameter screens' buttons: one checked, the other not, its screen
// closed.
void CheckHeroParamsButton();
void CheckRobotParamsButton();

// An invitation of a kind (0 party, 1 trade, 2 clan, 3 clan peace, 4 clan
// union) from the named player.
void ShowInviteQuery(int32_t kind, const std::string& name);
// Forgets the pending invitation of the kind: 0 party, 1 trade, 2 clan;
// other kinds are ignored.
void ClearInviteQuery(int32_t kind);

// The experience bar's fill for a hero level (held to 1..180) and
// experience: 0 to 1, never NaN.
float HudExperienceRatio(int32_t level, double experience);
// A bar's fill for a value and its limit: 0 to 1, and 0 for a limit of 0.
float HudRatio(double value, double limit);
