#pragma once

namespace netkit {
class BitStream;
}
class DialogManager;

// The poll screen "Poll" (worker Menu_Poll, ScreenWorkers.h): the server's
// polls by category, one poll with its answers and their votes, the vote
// and a proposed answer; it asks again every ten seconds while open.

// Message 250: kind 0 replaces the poll list (the token only when the list
// arrived whole), kind 1 the shown poll; what was read before a cut stays.
// The open screen shows the result.
void ReadPolls(netkit::BitStream& stream, DialogManager& manager);
