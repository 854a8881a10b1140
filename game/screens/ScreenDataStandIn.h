#pragma once

#include "game/client/DataMessages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the craft, quest offer and poll screens keep of the
// server's data, and their fill routines. The screens replace this file;
// the fills here are counted.

// The "GetQuest" menu data's offers of the location.
std::vector<QuestOffer>& GetLocationQuestOffers();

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
void FillLocCraft(const LocCraftMessage& recipe);
void FillLocQuests();
void FillPolls();

struct ScreenDataFills {
    int craft = 0;
    int quests = 0;
    int polls = 0;
};
ScreenDataFills& GetScreenDataFills();
