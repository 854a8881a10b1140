#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CommandGame;
class DialogText;

namespace DlgWrk {
struct OptionMenuItems;
} // namespace DlgWrk

// The two command pop-ups: "ChatOption" over a pressed chat line and
// "EntityOption" over a robot under the pointer (workers Menu_ChatOption
// and Menu_EntityOption, ScreenWorkers.h). Each lists, as buttons of a
// dynamic menu, the commands of the command registry that apply; a button
// closes its pop-up and runs its command through the console.

// What sets the two menus apart.
struct OptionMenuLook {
    const char* dialog;
    const char* buttonStyle;
    // The console word that runs a command by name.
    const char* consoleWord;
};
extern const OptionMenuLook kChatOptionLook;
extern const OptionMenuLook kEntityOptionLook;

// Builds the menu of the commands that apply under the pop-up's root, in
// the given order, one button the size of "Prototype" under the other;
// centres it on the pointer (20 higher for an even count, so that a button
// lies under the pointer) and keeps it 5 inside the visible area. The
// number of buttons.
int32_t BuildOptionMenu(const DlgWrk::OptionMenuItems& items, const std::vector<CommandGame*>& commands,
                        const std::function<bool(CommandGame&)>& applies, const OptionMenuLook& look);

// Fills the open "ChatOption" with the chat-line commands that apply to one
// run of the text; false when none applies (the caller closes the pop-up).
bool BuildChatOptionMenu(DialogText* text, int32_t runIndex);

// The text as the value of a quoted XML attribute.
std::string EscapeXmlAttribute(std::string_view text);
