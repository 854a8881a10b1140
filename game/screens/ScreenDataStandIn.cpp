/*
 * Keeps the quest offers, the poll data and the fill counters as function-local statics, built on
 * first call and shared by every caller. Each fill routine only increments its own counter.
 */
#include "game/screens/ScreenDataStandIn.h"

std::vector<QuestOffer>& GetLocationQuestOffers()
{
    static std::vector<QuestOffer> offers;
    return offers;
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

void FillLocCraft(const LocCraftMessage&)
{
    ++GetScreenDataFills().craft;
}

void FillLocQuests()
{
    ++GetScreenDataFills().quests;
}

void FillPolls()
{
    ++GetScreenDataFills().polls;
}
