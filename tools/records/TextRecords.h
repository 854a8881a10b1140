#pragma once

// The text sources of the game's binary entity files (the prototype file,
// the passive-entities files) and the writing of their fields: records are
// given by name, with named fields; a field that a record does not name gets
// its default. The generators read the records from text, tests build them
// in code; both write through the same writers.

#include <cstddef>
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

// One record: its class ("Object", "Person", ...), a number (a prototype's
// own id, or the prototype an entity is made from), a name and named fields.
// A field is a key and its tokens; list fields repeat their key.
struct TextRecord {
    TextRecord() = default;
    TextRecord(std::string className, uint32_t id, std::string name);

    // Adds a field from its text: tokens separated by blanks, a token in
    // double quotes may hold blanks.
    TextRecord& Set(const std::string& key, const std::string& text);

    std::string className;
    uint32_t id = 0;
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> fields;
};

// Reads a text source: a line that starts without a blank opens a record
// ("Class number "name""), indented lines add its fields ("key tokens..."),
// and "#" starts a comment line. False, with the line and reason, on an error.
bool ParseRecordText(const std::string& text, std::vector<TextRecord>& records, std::string& error);

// An integer token, decimal or "0x" hexadecimal, with an optional minus;
// false unless it parses whole and lies within the bounds.
bool ParseIntegerToken(const std::string& token, int64_t minimum, int64_t maximum, int64_t& value);

// How a field is written.
enum class FieldType {
    U8,
    U32,
    F32,
    Vec3,
    Text,
    Words3,
    // A uint32 count, then per repeated field a name and four uint32.
    Animations,
    // A uint32 count, then per repeated field a name and two uint32.
    Sounds,
    // A uint32 count, then per repeated field three uint32 and a byte.
    Members,
    // Composite parts: a uint32 count, then per "part" its prototype id and
    // the "placement" fields that follow it.
    Parts,
    // A uint32 count, then the field's tokens as uint32 handles.
    Handles,
    // A uint32 count, then per repeated field two uint32 and a float.
    Bonuses,
};

struct FieldSpec {
    const char* key;
    FieldType type;
    // Tokens of the default; null for list fields.
    const char* defaults;
};

// The fields of one level of a class, in file order.
struct FieldLayer {
    const FieldSpec* fields;
    size_t count;
};

template <size_t N>
constexpr FieldLayer MakeFieldLayer(const FieldSpec (&fields)[N])
{
    return {fields, N};
}

// Writes the fields of one record into a byte writer.
class FieldWriter {
public:
    FieldWriter(const TextRecord& record, ByteWriter& out, std::string& error)
        : _record(record)
        , _out(out)
        , _error(error)
    {
    }

    // False, with the reason, when the record names a key that neither the
    // layers nor the extra keys hold.
    bool CheckKeys(const FieldLayer* layers, size_t layerCount, const std::vector<std::string>& extraKeys);
    bool WriteLayers(const FieldLayer* layers, size_t layerCount);
    bool WriteField(const FieldSpec& field);
    // The last value of a key, null when the record does not name it.
    const std::vector<std::string>* Last(const char* key) const;
    // Writes a scalar field from its tokens.
    bool WriteScalar(FieldType type, const std::vector<std::string>& tokens, const char* key);
    // The kind of the record's "order" field (0 when it has none); false,
    // with the reason, for a bad kind or a class without an order.
    bool OrderKind(bool hasOrder, int64_t& kind);
    // Records the reason; always false.
    bool Fail(const std::string& reason);

private:
    std::vector<const std::vector<std::string>*> All(const char* key) const;
    bool WriteNumbers(FieldType type, const std::vector<std::string>& tokens, size_t first, size_t count,
                      const char* key);
    bool WriteEntry(const std::vector<std::string>& tokens, bool named, std::vector<std::string> defaults,
                    std::vector<FieldType> types, const char* key);
    bool WriteList(const FieldSpec& field, bool named, std::vector<std::string> defaults, std::vector<FieldType> types);
    bool WriteParts();

    const TextRecord& _record;
    ByteWriter& _out;
    std::string& _error;
};

// The fields of a light, the same in the prototype file and the passive
// files.
FieldLayer LightFieldLayer();

// The fields of a person's order of the kind (a plain order's for an
// unknown kind), written after the kind.
FieldLayer OrderFieldLayer(int64_t kind);

// The entry of a table of classes whose name matches, null when none does.
template <typename Info, size_t N>
const Info* FindClassInfo(const Info (&infos)[N], const std::string& name)
{
    for (const Info& info : infos) {
        if (name == info.name)
            return &info;
    }
    return nullptr;
}

// Appends one record's kind code and body; false, with the reason, when it
// cannot.
using RecordWriterFunction = bool (*)(const TextRecord& record, ByteWriter& out, std::string& error);
// A whole file: the record count, then every record.
bool BuildRecordFile(const std::vector<TextRecord>& records, std::vector<uint8_t>& bytes, std::string& error,
                     RecordWriterFunction write);

// The body of a generator: reads the text source named by argv[1], builds
// the file's bytes and writes them to argv[2]. The exit code; the reason of
// a failure goes to the standard error.
using RecordFileBuilder = bool (*)(const std::vector<TextRecord>& records, std::vector<uint8_t>& bytes,
                                   std::string& error);
int RunRecordGenerator(int argc, char** argv, RecordFileBuilder build);
