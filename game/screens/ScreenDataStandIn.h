#pragma once

#include "game/client/DataMessages.h"

#include <cstdint>
#include <map>
#include <string>

// What the clan politics screen keeps of the server's data, and its fill
// routine. The screen replaces this file; the fills here are counted.

// The clan politics screen's maps of clan name to clan id.
struct ClanPoliticLists {
    std::map<std::string, int32_t> atWar;
    std::map<std::string, int32_t> inUnion;
    std::map<std::string, int32_t> others;
};
ClanPoliticLists& GetClanPoliticLists();

// The fill of the open screen.
void FillClanPolitic();

struct ScreenDataFills {
    int clanPolitic = 0;
};
ScreenDataFills& GetScreenDataFills();
