#pragma once

#include "tests/support/ReadFile.h"

#include <sys/types.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace engine::testing {

// A figure of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when absent.
inline long processStatusKb(pid_t pid, const std::string& name)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    }
    return -1;
}

} // namespace engine::testing
