#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// A 1-based list of resource names as the interface reads and names them;
// the resource registry replaces this file (and adds loading on first use).
class ResourceList {
public:
    static constexpr size_t kNameLimit = 511;

    // Appends one entry per "Resource" child with its "Name", cut to 511
    // characters.
    void ReadXml(const tinyxml2::XMLElement* list);
    // The name of entry n; null out of range.
    const char* GetName(int32_t n) const;
    int32_t Size() const { return static_cast<int32_t>(_names.size()); }
    void Clear() { _names.clear(); }
    // Forgets what was loaded, so that it loads again on its next use; the
    // names stay. Nothing loads here yet: the calls are counted.
    void ClearLoaded() { ++clearLoadedCalls; }

    int clearLoadedCalls = 0;

private:
    std::vector<std::string> _names;
};
