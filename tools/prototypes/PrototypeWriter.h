#pragma once

// Writes the game's prototype file ("worlds/EntityPrototypes.bin") from
// records given by name: the generator reads them from a text source, tests
// build them in code. Fields are written in file order, little-endian; a
// field that a record does not name gets the class's default.

#include "tools/records/TextRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// One prototype: its class ("Object", "Location", ...), id, name and named
// fields. List fields ("animation", "sound", "member", "part", "placement")
// repeat their key, and a "placement" belongs to the "part" before it.
using PrototypeRecord = TextRecord;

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
