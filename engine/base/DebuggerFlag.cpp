#include "engine/base/DebuggerFlag.h"

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

bool readFromEnvironment()
{
    const char* value = std::getenv("KORVANT_DEBUGGER_PRESENT");
    return value && std::strcmp(value, "1") == 0;
}

bool s_debuggerPresent = readFromEnvironment();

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
