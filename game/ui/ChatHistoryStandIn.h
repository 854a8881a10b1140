#pragma once

// The account's chat logs as the client reaches them on disconnect. The
// chat history replaces this file; saves are counted.
class ChatHistory {
public:
    void Save() { ++saveCalls; }
    int saveCalls = 0;
};
