/*
 * Counts every message box shown and keeps a copy of the last one in one program-wide record.
 */
#include "game/screens/GameScreenNoticesStandIn.h"

GameScreenNoticeCalls& GetGameScreenNoticeCalls()
{
    static GameScreenNoticeCalls calls;
    return calls;
}

void MessageBoxData::Show() const
{
    ++GetGameScreenNoticeCalls().messageBoxes;
    GetGameScreenNoticeCalls().lastMessageBox = *this;
}
