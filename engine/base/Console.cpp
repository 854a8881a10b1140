/*
 * Gathers debug strings from any thread under a mutex while sending is on; takeDebugStrings hands
 * over the whole list and leaves it empty.
 */
#include "engine/base/Console.h"

#include <utility>

namespace engine {

Console::Console() = default;

Console::~Console() = default;

void Console::log(const char* text)
{
    if (!_sendDebugStrings)
        return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.emplace_back(text);
}

std::list<std::string> Console::takeDebugStrings()
{
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    return std::exchange(_debugStrings, {});
}

} // namespace engine
