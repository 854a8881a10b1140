#pragma once

#include <map>
#include <string>

namespace tinyxml2 {
class XMLNode;
} // namespace tinyxml2

// The interface's texts by key. Entries are only added or replaced.
class LocalizationTable {
public:
    // The text of the key; the key itself when the table has none. A copy:
    // callers look texts up with temporary keys.
    std::string Get(const std::string& key) const;
    // Reads the node's "Localization" child: every "Text" with both "Key"
    // and "Value" sets its entry.
    void Load(const tinyxml2::XMLNode& node);
    size_t Size() const { return _texts.size(); }
    bool Has(const std::string& key) const { return _texts.count(key) != 0; }
    const std::map<std::string, std::string>& Entries() const { return _texts; }

private:
    std::map<std::string, std::string> _texts;
};
