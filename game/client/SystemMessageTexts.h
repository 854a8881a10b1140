#pragma once

#include <cstdint>
#include <string>

class Client;
struct ChatMessage;

// The server's system chat messages: a code with a byte, two values A and
// B and a text S, turned into a localised line on the message's channel
// (sender 0), with the actions some codes ask of the interface. Localised
// texts are templates checked against their arguments; received text only
// ever goes in as an argument.

// Posts the line (also an empty one) and answers true. Codes 13 and 14
// naming an entity that is gone post nothing. sizeInBytes is for the log.
bool MakeSystemMessageText(Client& client, const ChatMessage& input, int32_t sizeInBytes);

// The localisation key of a plain code; null for the codes chosen by A or
// by the message, and for the codes without a text.
const char* SystemMessageKey(int32_t code);
// The key of a code chosen by A (29, 30, 33, 34, 37, 39, 41, 109); null for
// no text.
const char* SystemMessageKeyByA(int32_t code, int32_t a);
