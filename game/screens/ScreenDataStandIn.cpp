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

void FillClanPolitic()
{
    ++GetScreenDataFills().clanPolitic;
}
