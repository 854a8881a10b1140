#pragma once

#include <functional>
#include <string>

namespace engine {

// Where the window and GL start-up errors go. Never blocks: by default the
// text goes to the standard error; tests and the game may install a hook.
using MessageBoxHook = std::function<void(const std::string& text, const std::string& title)>;

void messageBox(const std::string& text, const std::string& title);

// Installs the hook (null restores the standard error) and returns the previous one.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

} // namespace engine
