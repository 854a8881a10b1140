#include "game/screens/ScreenDataStandIn.h"

std::vector<QuestOffer>& GetLocationQuestOffers()
{
    static std::vector<QuestOffer> offers;
    return offers;
}

ClanPoliticLists& GetClanPoliticLists()
{
    static ClanPoliticLists lists;
    return lists;
}

PollScreenData& GetPollScreenData()
{
    static PollScreenData data;
    return data;
}

ScreenDataFills& GetScreenDataFills()
{
    static ScreenDataFills fills;
    return fills;
}

void FillLocQuests()
{
    ++GetScreenDataFills().quests;
}

void FillClanPolitic()
{
    ++GetScreenDataFills().clanPolitic;
}

void FillPolls()
{
    ++GetScreenDataFills().polls;
}
