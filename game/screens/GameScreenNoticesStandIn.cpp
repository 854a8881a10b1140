#include "game/screens/GameScreenNoticesStandIn.h"

GameScreenNoticeCalls& GetGameScreenNoticeCalls()
{
    static GameScreenNoticeCalls calls;
    return calls;
}

void FlashRobotEnergyFrame()
{
    ++GetGameScreenNoticeCalls().energyFlashes;
}

void FlashQuestsButton()
{
    ++GetGameScreenNoticeCalls().questFlashes;
}

void FlashRobotHPFrame(int32_t damage)
{
    ++GetGameScreenNoticeCalls().hpFlashes;
    GetGameScreenNoticeCalls().lastDamage = damage;
}

void ShowInviteQuery(int32_t kind, const std::string& name)
{
    GameScreenNoticeCalls& calls = GetGameScreenNoticeCalls();
    ++calls.invites;
    calls.lastInviteKind = kind;
    calls.lastInviteName = name;
}

void ClearInviteQuery(int32_t kind)
{
    ++GetGameScreenNoticeCalls().clearedInvites;
    GetGameScreenNoticeCalls().lastClearedKind = kind;
}
