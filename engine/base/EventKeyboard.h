#pragma once

#include "engine/base/Event.h"

namespace engine {

// A key pressed or released in the window. Key repeat produces no keyboard
// events (the window sends repeats to the text input only).
class EventKeyboard : public Event {
public:
    // The desktop window maps its keys onto these numbers; the dialogs' key
    // names and the text field's editing keys rely on the exact values.
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_RETURN = 10,
        KEY_CAPS_LOCK = 11,
        KEY_LEFT_SHIFT = 12,
        KEY_RIGHT_SHIFT = 13,
        KEY_LEFT_CTRL = 14,
        KEY_RIGHT_CTRL = 15,
        KEY_LEFT_ALT = 16,
        KEY_RIGHT_ALT = 17,
        KEY_MENU = 18,
        KEY_SUPER = 19,
        KEY_INSERT = 20,
        KEY_HOME = 21,
        KEY_PG_UP = 22,
        KEY_DELETE = 23,
        KEY_END = 24,
        KEY_PG_DOWN = 25,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_NUM_LOCK = 30,
        KEY_KP_PLUS = 31,
        KEY_KP_MINUS = 32,
        KEY_KP_MULTIPLY = 33,
        KEY_KP_DIVIDE = 34,
        KEY_KP_ENTER = 35,
        // Keypad home and delete: text fields treat them like the main keys,
        // though the desktop window never produces them.
        KEY_KP_HOME = 36,
        KEY_KP_DELETE = 46,
        KEY_F1 = 47,
        KEY_F2 = 48,
        KEY_F3 = 49,
        KEY_F4 = 50,
        KEY_F5 = 51,
        KEY_F6 = 52,
        KEY_F7 = 53,
        KEY_F8 = 54,
        KEY_F9 = 55,
        KEY_F10 = 56,
        KEY_F11 = 57,
        KEY_F12 = 58,
        KEY_SPACE = 59,
        KEY_APOSTROPHE = 67,
        KEY_COMMA = 72,
        KEY_MINUS = 73,
        KEY_PERIOD = 74,
        KEY_SLASH = 75,
        KEY_0 = 76,
        KEY_1 = 77,
        KEY_2 = 78,
        KEY_3 = 79,
        KEY_4 = 80,
        KEY_5 = 81,
        KEY_6 = 82,
        KEY_7 = 83,
        KEY_8 = 84,
        KEY_9 = 85,
        KEY_SEMICOLON = 87,
        KEY_EQUAL = 89,
        KEY_LEFT_BRACKET = 119,
        KEY_BACK_SLASH = 120,
        KEY_RIGHT_BRACKET = 121,
        KEY_GRAVE = 123,
        KEY_A = 124,
        KEY_B = 125,
        KEY_C = 126,
        KEY_D = 127,
        KEY_E = 128,
        KEY_F = 129,
        KEY_G = 130,
        KEY_H = 131,
        KEY_I = 132,
        KEY_J = 133,
        KEY_K = 134,
        KEY_L = 135,
        KEY_M = 136,
        KEY_N = 137,
        KEY_O = 138,
        KEY_P = 139,
        KEY_Q = 140,
        KEY_R = 141,
        KEY_S = 142,
        KEY_T = 143,
        KEY_U = 144,
        KEY_V = 145,
        KEY_W = 146,
        KEY_X = 147,
        KEY_Y = 148,
        KEY_Z = 149,
        KEY_ENTER = 164,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);
    ~EventKeyboard() override;

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace engine
