#pragma once

#include <cstdint>
#include <string>

// What the game screen shows when the server reports something that is not
// built yet: message boxes. The game screen's dialogs replace this file;
// here each call is recorded.

// A notice box (kind 0) or a question box (kind 1) whose answer goes back
// to the server's script.
struct MessageBoxData {
    std::string text;
    std::string title;
    int32_t kind = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t scriptId = 0;
    void Show() const;
};

struct GameScreenNoticeCalls {
    int messageBoxes = 0;
    MessageBoxData lastMessageBox;
};
GameScreenNoticeCalls& GetGameScreenNoticeCalls();
