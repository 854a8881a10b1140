/*
 * Keeps the named integer variables of an active and the text variables of a poll, keyed by name
 * hash, and decodes both from a network bit stream.
 */
#include "game/model/ActiveVariables.h"

#include "game/base/StringHash.h"
#include "game/base/BitStreamStrings.h"

#include "netkit/BitStream.h"

const int32_t* ActiveVariables::Find(std::string_view name) const
{
    // The name is hashed here, so it must hash to the same key that the stream carries.
    const auto found = _values.find(StringHash(name));
    return found == _values.end() ? nullptr : &found->second;
}

int32_t ActiveVariables::GetValue(uint32_t hash) const
{
    const auto found = _values.find(hash);
    return found == _values.end() ? 0 : found->second;
}

void ActiveVariables::Set(uint32_t hash, int32_t value)
{
    // Erasing on 0 keeps the rule that an absent entry means 0.
    if (value == 0)
        _values.erase(hash);
    else
        _values[hash] = value;
}

bool ActiveVariables::Read(netkit::BitStream& stream)
{
    bool present = false;
    if (!stream.Read(present))
        return false;
    if (!present)
        return true;
    uint32_t count = 0;
    if (!stream.ReadCompressed(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = 0;
        uint32_t value = 0;
        if (!stream.ReadCompressed(hash) || !stream.ReadCompressed(value))
            return false;
        // Pairs merge into the existing map, so a 0 pair leaves an earlier value in place. A value
        // above INT32_MAX turns negative in the cast, for example 0xFFFFFFFF becomes -1.
        if (value != 0)
            _values[hash] = static_cast<int32_t>(value);
    }
    return true;
}

bool ReadStringVariables(netkit::BitStream& stream, StringVariables& variables)
{
    uint32_t count = 0;
    if (!stream.ReadCompressed(count))
        return false;
    // A count above INT32_MAX becomes negative as int32_t, so the loop then reads nothing.
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) {
        uint32_t hash = 0;
        std::string text;
        if (!stream.ReadCompressed(hash) || !BitStreamReadString(stream, text))
            return false;
        variables[hash] = std::move(text);
    }
    return true;
}
