#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace netkit {
class BitStream;
}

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
    // A presence bit, then a count and that many pairs of name hash and value
    // (compressed 32-bit each); a pair of value 0 stores nothing. A message
    // that ends early stops the read without storing an unfinished pair;
    // false then.
    bool Read(netkit::BitStream& stream);
    void Clear() { _values.clear(); }

    const std::map<uint32_t, int32_t>& GetValues() const { return _values; }

private:
    std::map<uint32_t, int32_t> _values;
};

// Text variables of a poll, keyed by the StringHash of the name.
using StringVariables = std::map<uint32_t, std::string>;

// A count (compressed 32-bit, below 1 meaning none), then that many pairs of
// name hash and text, each replacing the text of its hash. Stops as
// ActiveVariables::Read does.
bool ReadStringVariables(netkit::BitStream& stream, StringVariables& variables);
