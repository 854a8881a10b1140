/*
 * Returns the index of the first argument exactly equal to "-log", skipping index 0, else 0.
 */
#include "game/base/LogSwitch.h"

#include "game/base/ProcessArguments.h"

int FindLogSwitch()
{
    const std::vector<std::string>& arguments = GetProcessArguments();
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-log")
            return static_cast<int>(i);
    }
    return 0;
}
