#pragma once

// The client's own log, written through WriteLog only when "-log" is given.
// A line naming an entity is written under IsFileLogOn(): its DebugString,
// an argument, would be made for every message even with the log off.
inline constexpr const char* kClientLogFile = "logs/clientlog.txt";
