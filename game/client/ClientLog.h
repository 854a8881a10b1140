#pragma once

// The client's own log, written through WriteLog only when "-log" is given.
inline constexpr const char* kClientLogFile = "logs/clientlog.txt";
