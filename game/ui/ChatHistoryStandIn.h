#pragma once

#include <string>

// The account's chat logs as the client reaches them on disconnect. The
// chat history replaces this file; saves are counted.
class ChatHistory {
public:
    void Save() { ++saveCalls; }
    // The account folder and the hero's name of the logs to keep.
    void Open(const std::string& folder, const std::string& heroName)
    {
        openedFolder = folder;
        openedHero = heroName;
    }
    std::string openedFolder;
    std::string openedHero;
    int saveCalls = 0;
};
