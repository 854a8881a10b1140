/*
 * Holds one process-wide string: AddCommandText appends only whole texts that keep it within the
 * limit, and TakeCommandText swaps it out, leaving it empty.
 */
#include "game/client/AddCommandTextStandIn.h"

#include <cstring>

namespace {

std::string& buffer()
{
    static std::string s_buffer;
    return s_buffer;
}

} // namespace

void AddCommandText(const char* text)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (length + buffer().size() > kCommandBufferLimit)
        return;
    buffer().append(text, length);
}

std::string TakeCommandText()
{
    std::string text;
    text.swap(buffer());
    return text;
}
