#pragma once

#include "game/app/LocalDateTime.h"
#include "game/app/LogWriter.h"
#include "game/app/ProcessArguments.h"

namespace game::testing {

// The file logs are switched on or off once per process, at the first
// record. Asks for "-log" on the command line before that; whether the file
// logs are on (a test that needs them skips when an earlier test of the
// same process has already decided otherwise).
inline bool ArmFileLog()
{
    static char program[] = "korvant";
    static char logSwitch[] = "-log";
    static char* arguments[] = {program, logSwitch, nullptr};
    SetProcessArguments(2, arguments);
    return IsFileLogOn();
}

// 04:05:09 for every record.
inline LocalDateTime FixedLogTime()
{
    return LocalDateTime{2015, 10, 19, 4, 5, 9};
}

} // namespace game::testing
