#pragma once

#include <cstdint>
#include <string>

// What the game screen shows when the server reports something: flashing
// frames and invitation queries. The game screen and its dialogs replace
// this file; here each call is recorded.

// The flash of the robot energy frame.
void FlashRobotEnergyFrame();
// The flash of the quests button.
void FlashQuestsButton();
// The flash of the robot durability frame for a damage.
void FlashRobotHPFrame(int32_t damage);
// The incoming invitation of a kind (0 party, 1 trade, 2 clan, 3 clan
// peace, 4 clan union) from the named player.
void ShowInviteQuery(int32_t kind, const std::string& name);
// Forgets the pending invitation of the kind (unknown kinds are ignored).
void ClearInviteQuery(int32_t kind);

struct GameScreenNoticeCalls {
    int energyFlashes = 0;
    int questFlashes = 0;
    int hpFlashes = 0;
    int32_t lastDamage = 0;
    int invites = 0;
    int32_t lastInviteKind = -1;
    std::string lastInviteName;
    int clearedInvites = 0;
    int32_t lastClearedKind = -1;
};
GameScreenNoticeCalls& GetGameScreenNoticeCalls();
