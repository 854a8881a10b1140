#pragma once

#include <cstdint>
#include <string>

// One line for the interface's chat sink: a server line, a system code the
// client turns into text, a private message, or a line the client makes.
struct ChatMessage {
    enum Kind : int32_t { kLine = 0, kSystem = 1, kPrivate = 2 };

    ChatMessage() = default;
    ChatMessage(int32_t kind, uint8_t channel, uint32_t senderHandle)
        : kind(kind)
        , channel(channel)
        , senderHandle(senderHandle)
    {
    }

    int32_t kind = kLine;
    uint8_t channel = 0;
    // The sending entity; 0 for lines the client makes.
    uint32_t senderHandle = 0;
    std::string text;
    // Private messages; also the line of local command output.
    std::string privateText;
    std::string privatePartner;
    // 1 when a private message was received (the sink's tray notice).
    int32_t privateFlag = 0;
    int32_t systemCode = 0;
    int32_t systemByte = 0;
    int32_t systemA = 0;
    int32_t systemB = 0;
    std::string systemText;
};
