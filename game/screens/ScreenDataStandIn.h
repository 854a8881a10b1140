#pragma once

#include "game/client/DataMessages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the clan politics, quest offer and poll screens keep of the
// server's data, and their fill routines. The screens replace this file;
// the fills here are counted.

// The "GetQuest" menu data's offers of the location.
std::vector<QuestOffer>& GetLocationQuestOffers();

// The clan politics screen's maps of clan name to clan id.
struct ClanPoliticLists {
    std::map<std::string, int32_t> atWar;
    std::map<std::string, int32_t> inUnion;
    std::map<std::string, int32_t> others;
};
ClanPoliticLists& GetClanPoliticLists();

// The poll screen's record.
struct PollScreenData {
    std::vector<PollListEntry> list;
    uint32_t listToken = 0;
    PollDetails details;
    std::string shownTitle;
    uint32_t nameHash = 0;
};
PollScreenData& GetPollScreenData();

// The fills of the open screens.
void FillLocQuests();
void FillClanPolitic();
void FillPolls();

struct ScreenDataFills {
    int quests = 0;
    int clanPolitic = 0;
    int polls = 0;
};
ScreenDataFills& GetScreenDataFills();
