#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The named integer variables that the server sets on an active entity (and
// a poll carries), keyed by the StringHash of the name. A variable of value 0
// is not stored: absence and 0 are the same.
class ActiveVariables {
public:
    // The value of a name, null when it is absent (that is, 0).
    const int32_t* Find(std::string_view name) const;
    // The value of a name hash, 0 when absent.
    int32_t GetValue(uint32_t hash) const;
    // A non-zero value is stored (replacing an earlier one), 0 erases.
    void Set(uint32_t hash, int32_t value);
    void Clear() { _values.clear(); }

    const std::map<uint32_t, int32_t>& GetValues() const { return _values; }

private:
    std::map<uint32_t, int32_t> _values;
};

// Text variables of a poll, keyed by the StringHash of the name.
using StringVariables = std::map<uint32_t, std::string>;
