#pragma once

#include "game/client/DataMessages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the craft and clan politics screens keep of the server's data, and
// their fill routines. The screens replace this file; the fills here are
// counted.

// The clan politics screen's maps of clan name to clan id.
struct ClanPoliticLists {
    std::map<std::string, int32_t> atWar;
    std::map<std::string, int32_t> inUnion;
    std::map<std::string, int32_t> others;
};
ClanPoliticLists& GetClanPoliticLists();

// The fills of the open screens.
void FillLocCraft(const LocCraftMessage& recipe);
void FillClanPolitic();

struct ScreenDataFills {
    int craft = 0;
    int clanPolitic = 0;
};
ScreenDataFills& GetScreenDataFills();
