#pragma once

#include "game/screens/ClanScreenObservers.h"

#include <cstdint>
#include <map>
#include <string>

class DialogItem;
class DialogManager;
namespace netkit {
class BitStream;
}

// The clan politics screen ("ClanPolitic", worker Menu_ClanPolitic): the
// other clans the server listed, split by the player's clan's relation to
// them, one tab each. One instance for the whole run; the maps keep their
// contents until the screen opens again.
struct ClanPoliticLists {
    // The tabs, also the rows' values and list prototype numbers.
    enum Tab : int32_t { kOthers = 0, kWars = 1, kUnions = 2 };

    // Clan name (byte order) to clan id; a name listed twice keeps the later id.
    std::map<std::string, int32_t> wars;
    std::map<std::string, int32_t> unions;
    std::map<std::string, int32_t> others;
    bool leader = false;
    Tab tab = kOthers;

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    struct Items {
        DialogItem* clanIcon = nullptr;
        DialogItem* clanName = nullptr;
        DialogItem* declareWar = nullptr;
        DialogItem* makePeace = nullptr;
        DialogItem* makeUnion = nullptr;
        DialogItem* showWar = nullptr;
        DialogItem* showUnion = nullptr;
        DialogItem* showOthers = nullptr;
        DialogItem* list = nullptr;
    } items;
    ClanScreenObservers observers;
};

ClanPoliticLists& GetClanPoliticLists();

// Message 147 (the body after its id): read only while the player has a
// clan and the screen is open, else left unread; the maps are filled anew
// from the entries read whole and the open tab shows them. Always handled.
bool ReadClanPolitic(netkit::BitStream& stream);
