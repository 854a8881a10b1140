/*
 * Maps lower-case key names to the engine's keyboard key codes. A fixed array of name and code
 * pairs is copied into a std::map on the first call to KeyNameTable, and GetKeyCodeByName looks
 * names up in that map.
 */
#include "game/base/KeyNames.h"

#include "engine/base/EventKeyboard.h"

#include <utility>

using Key = engine::EventKeyboard::KeyCode;

namespace {

// Names are compared exactly, so each one must already be lower case. "alt", "shift" and "ctrl"
// give the left-hand keys, and adding a key means adding one pair here.
std::pair<const char*, Key> const kKeyNames[] = {
    {"0", Key::KEY_0}, {"1", Key::KEY_1}, {"2", Key::KEY_2}, {"3", Key::KEY_3}, {"4", Key::KEY_4},
    {"5", Key::KEY_5}, {"6", Key::KEY_6}, {"7", Key::KEY_7}, {"8", Key::KEY_8}, {"9", Key::KEY_9},
    {"a", Key::KEY_A}, {"b", Key::KEY_B}, {"c", Key::KEY_C}, {"d", Key::KEY_D}, {"e", Key::KEY_E},
    {"f", Key::KEY_F}, {"g", Key::KEY_G}, {"h", Key::KEY_H}, {"i", Key::KEY_I}, {"j", Key::KEY_J},
    {"k", Key::KEY_K}, {"l", Key::KEY_L}, {"m", Key::KEY_M}, {"n", Key::KEY_N}, {"o", Key::KEY_O},
    {"p", Key::KEY_P}, {"q", Key::KEY_Q}, {"r", Key::KEY_R}, {"s", Key::KEY_S}, {"t", Key::KEY_T},
    {"u", Key::KEY_U}, {"v", Key::KEY_V}, {"w", Key::KEY_W}, {"x", Key::KEY_X}, {"y", Key::KEY_Y},
    {"z", Key::KEY_Z},
    {"escape", Key::KEY_ESCAPE}, {"backspace", Key::KEY_BACKSPACE}, {"tab", Key::KEY_TAB},
    {"enter", Key::KEY_ENTER}, {"space", Key::KEY_SPACE},
    {"-", Key::KEY_MINUS}, {"=", Key::KEY_EQUAL}, {"[", Key::KEY_LEFT_BRACKET}, {"]", Key::KEY_RIGHT_BRACKET},
    {";", Key::KEY_SEMICOLON}, {"'", Key::KEY_APOSTROPHE}, {"`", Key::KEY_GRAVE}, {"/", Key::KEY_SLASH},
    {",", Key::KEY_COMMA}, {".", Key::KEY_PERIOD},
    {"f1", Key::KEY_F1}, {"f2", Key::KEY_F2}, {"f3", Key::KEY_F3}, {"f4", Key::KEY_F4}, {"f5", Key::KEY_F5},
    {"f6", Key::KEY_F6}, {"f7", Key::KEY_F7}, {"f8", Key::KEY_F8}, {"f9", Key::KEY_F9}, {"f10", Key::KEY_F10},
    {"f11", Key::KEY_F11}, {"f12", Key::KEY_F12},
    {"left", Key::KEY_LEFT_ARROW}, {"right", Key::KEY_RIGHT_ARROW}, {"up", Key::KEY_UP_ARROW},
    {"down", Key::KEY_DOWN_ARROW},
    {"insert", Key::KEY_INSERT}, {"home", Key::KEY_HOME}, {"pageup", Key::KEY_PG_UP}, {"delete", Key::KEY_DELETE},
    {"end", Key::KEY_END}, {"pagedown", Key::KEY_PG_DOWN},
    {"capslock", Key::KEY_CAPS_LOCK}, {"scroll", Key::KEY_SCROLL_LOCK}, {"pause", Key::KEY_PAUSE},
    {"printscreen", Key::KEY_PRINT},
    {"alt", Key::KEY_LEFT_ALT}, {"shift", Key::KEY_LEFT_SHIFT}, {"ctrl", Key::KEY_LEFT_CTRL},
};

} // namespace

const std::map<std::string, int32_t>& KeyNameTable()
{
    // The immediately invoked lambda fills a function-local static, so the copy is made once, on
    // first use, and concurrent first calls wait for it.
    static const std::map<std::string, int32_t> s_table = [] {
        std::map<std::string, int32_t> table;
        for (const auto& [name, key] : kKeyNames)
            table.emplace(name, static_cast<int32_t>(key));
        return table;
    }();
    return s_table;
}

int32_t GetKeyCodeByName(const std::string& name)
{
    const auto& table = KeyNameTable();
    const auto it = table.find(name);
    // An unknown name gives 0, and so does a differently cased one such as "Enter".
    return it == table.end() ? 0 : it->second;
}
