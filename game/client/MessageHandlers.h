#pragma once

#include <cstdint>

class Client;
struct PacketQueueEntry;

// What the dispatcher does with a received message: the handler reads the
// entry's stream from just after the id byte and answers true when the
// message is done, false to keep it for the next frame.
using MessageHandler = bool (*)(Client& client, PacketQueueEntry& entry);

// The action of a received id; null for the ids that are only counted.
MessageHandler GetMessageHandler(uint8_t id);
// Replaces the action of an id (null leaves it to be counted only) and
// returns the one it had.
MessageHandler SetMessageHandler(uint8_t id, MessageHandler handler);
