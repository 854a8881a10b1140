#pragma once

#include "game/app/DataStoreDelegate.h"

#include <string>

namespace engine {

// The settings in "UserDefault.xml" of the writable folder: root
// "userDefaultRoot", one element per key named by the key, with the
// attribute "type" ("int", "float", "double", "bool" or "str") and the value
// as its text. Written through "UserDefault.xml.tmp", which then takes the
// old file's place, so a failed write leaves the old file as it was (and
// no temporary file).
class DataStoreXml : public DataStoreDelegate {
public:
    // The process's one back end; it lives until the process ends.
    static DataStoreXml* getInstance();

    // A key occurring twice keeps its first value; an element without text
    // is skipped. A file that does not parse or holds a zero byte is kept
    // whole as "UserDefault.xml.bad" (".bad.1", ".bad.2", ... when that
    // name is taken) before anything can replace it; what is no regular
    // file (a fifo, a device, a folder) is moved to such a name unopened.
    bool load(ValueMap& values) override;
    bool save(const ValueMap& values) override;

    // The type name written for the value; empty for the types the file
    // does not keep.
    static std::string typeName(const Value& value);
    // "int", "float", "double" and "bool" name their types, compared exactly;
    // anything else is a string.
    static Value::Type typeFromName(const std::string& name);

    // The settings file's full path.
    static std::string filePath();
};

} // namespace engine
