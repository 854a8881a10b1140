#include "game/screens/ScreenDataStandIn.h"

ClanPoliticLists& GetClanPoliticLists()
{
    static ClanPoliticLists lists;
    return lists;
}

ScreenDataFills& GetScreenDataFills()
{
    static ScreenDataFills fills;
    return fills;
}

void FillLocCraft(const LocCraftMessage&)
{
    ++GetScreenDataFills().craft;
}

void FillClanPolitic()
{
    ++GetScreenDataFills().clanPolitic;
}
