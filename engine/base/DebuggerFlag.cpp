#include "engine/base/DebuggerFlag.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// A debugger on Linux traces the process: the kernel names its tracer in
// the process's status ("TracerPid:", 0 without one).
bool readTracer()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    static constexpr char kField[] = "TracerPid:";
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, kField, sizeof(kField) - 1) != 0)
            continue;
        const char* value = line + sizeof(kField) - 1;
        const char* end = line + std::strlen(line);
        while (value < end && (*value == ' ' || *value == '\t'))
            ++value;
        long tracer = 0;
        const auto result = std::from_chars(value, end, tracer);
        traced = result.ec == std::errc() && tracer != 0;
        break;
    }
    std::fclose(status);
    return traced;
}

bool s_debuggerPresent = readTracer();

} // namespace

bool isDebuggerPresent()
{
    return s_debuggerPresent;
}

void setDebuggerPresent(bool present)
{
    s_debuggerPresent = present;
}

} // namespace engine
