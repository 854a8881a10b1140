#pragma once

#include <cstdint>

// The requests the screens, the interface and the commands send to the
// server. Each checks its preconditions, writes the id and the fields and
// hands the message to Client::Send; a failed precondition sends nothing
// (the senders that answer say false). Entities are handles of the global
// entity table, sent as their server ids; one that is missing, deleted or
// has the server id 0 or -1 counts as missing.

// 200: enter the game world.
void SendGameEnter();
