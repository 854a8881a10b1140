#include "game/model/ActiveVariables.h"

#include "game/app/StringHash.h"

const int32_t* ActiveVariables::Find(std::string_view name) const
{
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
    if (value == 0)
        _values.erase(hash);
    else
        _values[hash] = value;
}

