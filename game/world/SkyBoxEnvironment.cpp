/*
 * Reads a sky-box update from the stream into the fields, forwards both to the sink when one is
 * set, and always reports success.
 */
#include "game/world/SkyBoxEnvironment.h"

#include "game/world/SkyBoxSink.h"

#include "netkit/BitStream.h"

bool SkyBoxEnvironment::ReadFromStream(netkit::BitStream& stream)
{
    if (stream.GetNumberOfUnreadBits() > 0) {
        bool flag = false;
        stream.Read(flag);
        enabled = flag ? 1 : 0;
    }
    uint32_t read = 0;
    stream.Read(read);
    value = read;
    if (_sink)
        _sink->ApplySkyBox(enabled, value);
    return true;
}
