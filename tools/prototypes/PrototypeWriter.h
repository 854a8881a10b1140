#pragma once

// Writes the game's prototype file ("worlds/EntityPrototypes.bin") from
// records given by name: the generator reads them from a text source, tests
// build them in code. Fields are written in file order, little-endian; a
// field that a record does not name gets the class's default.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Little-endian fields appended to a byte vector.
class ByteWriter {
public:
    ByteWriter& U8(uint8_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& F32(float value);
    // An int32 length, then the bytes without a terminator.
    ByteWriter& Str(const std::string& text);

    std::vector<uint8_t>& Bytes() { return _bytes; }
    const std::vector<uint8_t>& Bytes() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// One record: its class ("Object", "Location", ...), id, name and named
// fields. A field is a key and its tokens; list fields ("animation",
// "sound", "member", "part", "placement") repeat their key, and a
// "placement" belongs to the "part" before it.
struct PrototypeRecord {
    PrototypeRecord() = default;
    PrototypeRecord(std::string className, uint32_t id, std::string name);

    // Adds a field from its text: tokens separated by blanks, a token in
    // double quotes may hold blanks.
    PrototypeRecord& Set(const std::string& key, const std::string& text);

    std::string className;
    uint32_t id = 0;
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> fields;
};

// The kind code of a class name that the writer knows; false otherwise.
bool PrototypeKindCode(const std::string& className, uint32_t& code);

// Appends the record's kind code and body. False, with the reason, for an
// unknown class or key, or a value that does not parse.
bool WritePrototypeRecord(const PrototypeRecord& record, ByteWriter& out, std::string& error);

// Reads the text source: a line that starts without a blank opens a record
// ("Class id "name""), indented lines add its fields ("key tokens..."), and
// "#" starts a comment line. False, with the line and reason, on an error.
bool ParsePrototypeText(const std::string& text, std::vector<PrototypeRecord>& records, std::string& error);

// The whole file: the record count, then every record.
bool BuildPrototypeFile(const std::vector<PrototypeRecord>& records, std::vector<uint8_t>& bytes, std::string& error);
