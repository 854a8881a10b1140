#pragma once

#include <cstdint>

namespace netkit {
class BitStream;
}
class DialogManager;

// The quest screens: the offers of a location ("LocGetQuests", worker
// Menu_GetQuest) and the hero's quest log ("Quests", worker Menu_Quests;
// both in ScreenWorkers.h).

// Message 148: the offers are replaced by those read (what was read before
// a cut stays) and the open offer list shows them.
void ReadLocGetQuests(netkit::BitStream& stream, DialogManager& manager);
