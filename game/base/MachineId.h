#pragma once

#include <string>
#include <vector>

// The identifier of this machine that the login request sends: the system's
// machine id as GUID text in the 8-4-4-4-12 form followed by a zero byte
// (37 bytes, sent with that length), or "BAD_UNIQUE" when there is none.

// The identifier from the first of the files that holds 32 hexadecimal
// digits (and nothing else but a line end).
std::string ReadMachineGuid(const std::vector<std::string>& paths);

// ReadMachineGuid of /etc/machine-id, then /var/lib/dbus/machine-id, read
// once; a copy.
std::string GetMachineId();
