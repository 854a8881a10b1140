#pragma once

// Writes a world's passive-entities file ("PassiveEntities.bin") from records
// given by name: the generator reads them from a text source, tests build
// them in code. Fields are written in file order, little-endian; a field
// that a record does not name gets its default.

#include "tools/records/TextRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// One entity: its class ("Object", "Person", ...), the id of the prototype
// it is made from, its own name and named fields. Persons and robots name
// their order's kind ("order") and its values.
using PassiveRecord = TextRecord;

// The instance kind code of a class name that the writer knows; false
// otherwise.
bool PassiveKindCode(const std::string& className, uint32_t& code);

// Appends the record's kind code and body (a record of the class "empty" is
// an empty record, code 0). False, with the reason, for an unknown class or
// key, or a value that does not parse.
bool WritePassiveRecord(const PassiveRecord& record, ByteWriter& out, std::string& error);

// The whole file: the record count, then every record.
bool BuildPassiveFile(const std::vector<PassiveRecord>& records, std::vector<uint8_t>& bytes, std::string& error);
