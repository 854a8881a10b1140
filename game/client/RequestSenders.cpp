#include "game/client/RequestSenders.h"

#include "game/client/Client.h"
#include "game/client/MessageIds.h"

#include "netkit/BitStream.h"

namespace {

// A new message of the id, handed to the client when done.
class Request {
public:
    explicit Request(uint8_t id) { _stream.WriteBits(&id, 8); }
    netkit::BitStream& Stream() { return _stream; }
    void Send()
    {
        if (GlobalClient)
            GlobalClient->Send(_stream);
    }

private:
    netkit::BitStream _stream;
};

} // namespace

void SendGameEnter()
{
    Request(kMsgGameEnter).Send();
}
