/*
 * Sends each message to the installed hook when there is one, or else prints "title: text" to the
 * standard error and flushes it at once.
 */
#include "engine/platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

MessageBoxHook s_hook;

} // namespace

void messageBox(const std::string& text, const std::string& title)
{
    if (s_hook) {
        s_hook(text, title);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(s_hook, std::move(hook));
}

} // namespace engine
