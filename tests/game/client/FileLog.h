#pragma once

#include "game/base/LocalDateTime.h"
#include "game/base/LogWriter.h"
#include "game/base/ProcessArguments.h"
#include "tests/game/client/LoopbackClient.h"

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

// A client with the scripted server on loopback, "-log" and a "logs/"
// folder.
class LoopbackClientWithLog : public LoopbackClient {
protected:
    void SetUp() override
    {
        if (!ArmFileLog())
            GTEST_SKIP() << "the file logs were switched off before this test";
        LoopbackClient::SetUp();
        folder.write("logs/.keep", "");
    }
};

} // namespace game::testing
