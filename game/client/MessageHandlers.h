#pragma once

#include <cstdint>

class Client;
struct PacketQueueEntry;

// What a handler made of its message: done (counted, the client's observers
// told), later (kept for the next frame), or refused (unusable: dropped with
// the handler's log line, nobody told, never tried again).
enum class Handled : uint8_t { kDone, kLater, kRefused };

// What the dispatcher does with a received message: the handler reads the
// entry's stream from just after the id byte.
using MessageHandler = Handled (*)(Client& client, PacketQueueEntry& entry);

// The action of a received id; null for the ids that are only counted.
MessageHandler GetMessageHandler(uint8_t id);
// Replaces the action of an id (null leaves it to be counted only) and
// returns the one it had.
MessageHandler SetMessageHandler(uint8_t id, MessageHandler handler);
