#include "game/client/BitStreamStrings.h"
#include "game/client/Client.h"

#include "netkit/BitStream.h"

// The chat request as the console sends it: the request senders replace
// this file. No unit is resolved here, so the unit bit is always 0.

namespace {

constexpr uint8_t kChatMessageId = 203;

} // namespace

void Client::SendChatMessage(const char* text, uint8_t channel, uint32_t)
{
    if (!text || !*text)
        return;
    netkit::BitStream stream;
    stream.WriteBits(&kChatMessageId, 8);
    BitStreamWriteCString(stream, text);
    stream.WriteCompressed(channel);
    stream.Write(false);
    Send(stream);
}
