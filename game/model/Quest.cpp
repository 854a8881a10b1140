/*
 * A quest as the server sends it: the active's stream body, then a title and a text. Copying
 * passes on the two values and the list but not the texts.
 */
#include "game/model/Quest.h"

#include "game/base/BitStreamStrings.h"

size_t Quest::ByteSize() const
{
    // The size adds 4 bytes per list entry and one byte per character of each text to the active's
    // size.
    return Active::ByteSize() + _list.size() * sizeof(uint32_t) + _title.size() + _text.size();
}

bool Quest::ReadFromStream(netkit::BitStream& stream)
{
    bool complete = Active::ReadFromStream(stream);
    complete = complete && BitStreamReadString(stream, _title) && BitStreamReadString(stream, _text);
    // The texts-changed bit is set even when a read failed, so listeners also hear about partly
    // read texts.
    AddChangeBits(kChangedTexts);
    return complete;
}

void Quest::CopyTo(Entity& other) const
{
    Active::CopyTo(other);
    if (!other.IsA(kCode))
        return;
    auto& target = static_cast<Quest&>(other);
    target._first = _first;
    target._second = _second;
    target._list = _list;
}
