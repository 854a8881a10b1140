/*
 * Turns a text source into little-endian entity files. RunRecordGenerator reads the source and
 * ParseRecordText splits it into TextRecords. The builder then calls BuildRecordFile, which writes
 * the record count and passes each record to a per-file writer function. FieldWriter serves such
 * writers: CheckKeys rejects unknown keys, and WriteLayers writes each FieldSpec in file order,
 * taking a scalar from the record's last field of that key or from its default, and a list from
 * every repeated field. FieldWriter holds references to the record, the output and the error
 * string, so all three must outlive it.
 */
#include "tools/records/TextRecords.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Splits on blanks; double quotes group a token (and may give an empty one).
std::vector<std::string> Tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
            ++i;
            continue;
        }
        // An unclosed quote takes the rest of the text as one token, and the index jumps past the
        // end, which ends the loop.
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            const size_t stop = end == std::string::npos ? text.size() : end;
            tokens.push_back(text.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // Quotes inside an unquoted token are kept as ordinary characters: the token runs to the
        // next blank.
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r')
            ++end;
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

} // namespace

ByteWriter& ByteWriter::U8(uint8_t value)
{
    _bytes.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::U32(uint32_t value)
{
    // The low byte goes first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        _bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

ByteWriter& ByteWriter::F32(float value)
{
    uint32_t bits = 0;
    // Copies the float's IEEE bit pattern unchanged, so it gets the same byte order as a U32.
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

ByteWriter& ByteWriter::Str(const std::string& text)
{
    // The length is the byte count of the string, written before the raw characters.
    U32(static_cast<uint32_t>(text.size()));
    _bytes.insert(_bytes.end(), text.begin(), text.end());
    return *this;
}

TextRecord::TextRecord(std::string className, uint32_t id, std::string name)
    : className(std::move(className))
    , id(id)
    , name(std::move(name))
{
}

TextRecord& TextRecord::Set(const std::string& key, const std::string& text)
{
    // The text is split like a source line, so Set("x", "1 2") and an indented "x 1 2" give the
    // same field. Repeated keys add entries and do not replace earlier ones.
    fields.emplace_back(key, Tokenize(text));
    return *this;
}

bool ParseIntegerToken(const std::string& token, int64_t minimum, int64_t maximum, int64_t& value)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    bool negative = false;
    // The minus comes before any "0x", so "-0x10" parses to -16.
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    // Requires at least one digit after "0x". A bare "0x" stays decimal, and from_chars then stops
    // after the "0", so the token fails.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t magnitude = 0;
    const auto result = std::from_chars(begin, end, magnitude, base);
    // Rejects trailing characters, a magnitude that overflows uint64, and an empty digit string
    // such as "" or "-".
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return value >= minimum && value <= maximum;
}

bool ParseRecordText(const std::string& text, std::vector<TextRecord>& records, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Blank lines and lines whose first non-blank is "#" are skipped. A "#" after other text
        // is kept as part of a token.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::vector<std::string> tokens = Tokenize(line);
        // Indentation is judged only by the first character, so a record line must start in the
        // first column.
        const bool indented = line[0] == ' ' || line[0] == '\t';
        if (!indented) {
            int64_t id = 0;
            // Exactly three tokens are needed: a quoted name with blanks counts as one, and an
            // empty quoted name is allowed. The id must fit uint32.
            if (tokens.size() != 3 || !ParseIntegerToken(tokens[1], 0, 0xFFFFFFFFll, id)) {
                error = "line " + std::to_string(number) + ": a record starts with: Class number \"name\"";
                return false;
            }
            records.emplace_back(tokens[0], static_cast<uint32_t>(id), tokens[2]);
            continue;
        }
        if (records.empty()) {
            error = "line " + std::to_string(number) + ": a field before any record";
            return false;
        }
        // The first token is the key and the rest are its values. The line has a non-blank
        // character, so the token list is never empty here.
        records.back().fields.emplace_back(tokens[0], std::vector<std::string>(tokens.begin() + 1, tokens.end()));
    }
    return true;
}

bool FieldWriter::Fail(const std::string& reason)
{
    // Overwrites any earlier reason, so the last Fail before returning decides the message.
    _error = "record " + std::to_string(_record.id) + " \"" + _record.name + "\": " + reason;
    return false;
}

bool FieldWriter::CheckKeys(const FieldLayer* layers, size_t layerCount, const std::vector<std::string>& extraKeys)
{
    for (const auto& [key, tokens] : _record.fields) {
        bool known = false;
        for (const std::string& extra : extraKeys)
            known = known || key == extra;
        for (size_t l = 0; l < layerCount && !known; ++l) {
            for (size_t f = 0; f < layers[l].count && !known; ++f) {
                const FieldSpec& field = layers[l].fields[f];
                // Only key names are checked, not values or counts. A Parts field also admits
                // "placement", because placements are read by WriteParts and not by their own
                // spec.
                known = key == field.key || (field.type == FieldType::Parts && key == "placement");
            }
        }
        if (!known)
            return Fail("the class " + _record.className + " has no field \"" + key + "\"");
    }
    return true;
}

bool FieldWriter::WriteLayers(const FieldLayer* layers, size_t layerCount)
{
    // Stops at the first failing field. Bytes already appended for this record stay in the writer.
    for (size_t l = 0; l < layerCount; ++l) {
        for (size_t f = 0; f < layers[l].count; ++f) {
            if (!WriteField(layers[l].fields[f]))
                return false;
        }
    }
    return true;
}

const std::vector<std::string>* FieldWriter::Last(const char* key) const
{
    // Scans every field so that the last occurrence wins. For example, "radius 5" followed by
    // "radius 7" writes 7.
    const std::vector<std::string>* found = nullptr;
    for (const auto& [name, tokens] : _record.fields) {
        if (name == key)
            found = &tokens;
    }
    return found;
}

std::vector<const std::vector<std::string>*> FieldWriter::All(const char* key) const
{
    std::vector<const std::vector<std::string>*> found;
    for (const auto& [name, tokens] : _record.fields) {
        if (name == key)
            found.push_back(&tokens);
    }
    return found;
}

bool FieldWriter::WriteNumbers(FieldType type, const std::vector<std::string>& tokens, size_t first, size_t count,
                               const char* key)
{
    // For U32 the range is -2^31 to 2^32-1, and negatives wrap: "-1" becomes 0xFFFFFFFF. U8 takes
    // 0 to 255.
    if (tokens.size() < first + count)
        return Fail(std::string("\"") + key + "\" needs " + std::to_string(count) + " values");
    for (size_t i = first; i < first + count; ++i) {
        const std::string& token = tokens[i];
        if (type == FieldType::F32) {
            float value = 0.0f;
            const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
            if (result.ec != std::errc() || result.ptr != token.data() + token.size())
                return Fail(std::string("\"") + key + "\" has the bad number \"" + token + "\"");
            _out.F32(value);
            continue;
        }
        int64_t value = 0;
        const int64_t maximum = type == FieldType::U8 ? 0xFF : 0xFFFFFFFFll;
        const int64_t minimum = type == FieldType::U8 ? 0 : -0x80000000ll;
        if (!ParseIntegerToken(token, minimum, maximum, value))
            return Fail(std::string("\"") + key + "\" has the bad number \"" + token + "\"");
        if (type == FieldType::U8)
            _out.U8(static_cast<uint8_t>(value));
        else
            _out.U32(static_cast<uint32_t>(value));
    }
    return true;
}

bool FieldWriter::WriteScalar(FieldType type, const std::vector<std::string>& tokens, const char* key)
{
    switch (type) {
    case FieldType::U8:
    case FieldType::U32:
    case FieldType::F32:
        return WriteNumbers(type, tokens, 0, 1, key);
    case FieldType::Vec3:
        // A Words3 is three U32 values checked and written one by one, and a Vec3 is three floats.
        return WriteNumbers(FieldType::F32, tokens, 0, 3, key);
    case FieldType::Words3:
        return WriteNumbers(FieldType::U32, tokens, 0, 3, key);
    case FieldType::Text:
        // Exactly one token, so an unquoted text with blanks fails; quote it instead.
        if (tokens.size() != 1)
            return Fail(std::string("\"") + key + "\" needs one text");
        _out.Str(tokens[0]);
        return true;
    default:
        return Fail("internal: not a scalar");
    }
}

bool FieldWriter::WriteEntry(const std::vector<std::string>& tokens, bool named, std::vector<std::string> defaults,
                             std::vector<FieldType> types, const char* key)
{
    size_t first = 0;
    if (named) {
        if (tokens.empty())
            return Fail(std::string("\"") + key + "\" needs a name");
        _out.Str(tokens[0]);
        first = 1;
    }
    // The defaults are a per-entry copy. Given values replace them from the left, and the unnamed
    // rest keep their defaults. For example, a member "7" with defaults 0 -1 0 0 writes 7,
    // 0xFFFFFFFF, 0 and the byte 0.
    if (tokens.size() > first + defaults.size())
        return Fail(std::string("\"") + key + "\" has too many values");
    for (size_t i = first; i < tokens.size(); ++i)
        defaults[i - first] = tokens[i];
    // Every position is written, so each entry has a fixed size whatever number of values it
    // names.
    for (size_t i = 0; i < defaults.size(); ++i) {
        if (!WriteNumbers(types[i], defaults, i, 1, key))
            return false;
    }
    return true;
}

bool FieldWriter::WriteList(const FieldSpec& field, bool named, std::vector<std::string> defaults,
                            std::vector<FieldType> types)
{
    const auto entries = All(field.key);
    // A list with no entries writes only its zero count.
    _out.U32(static_cast<uint32_t>(entries.size()));
    for (const auto* tokens : entries) {
        if (!WriteEntry(*tokens, named, defaults, types, field.key))
            return false;
    }
    return true;
}

bool FieldWriter::WriteField(const FieldSpec& field)
{
    switch (field.type) {
    case FieldType::Animations:
        return WriteList(field, true, {"0", "0", "0", "0"},
                         {FieldType::U32, FieldType::U32, FieldType::U32, FieldType::U32});
    case FieldType::Sounds:
        return WriteList(field, true, {"0", "0"}, {FieldType::U32, FieldType::U32});
    case FieldType::Members:
        // The second member value defaults to -1, which is written as 0xFFFFFFFF.
        return WriteList(field, false, {"0", "-1", "0", "0"},
                         {FieldType::U32, FieldType::U32, FieldType::U32, FieldType::U8});
    case FieldType::Bonuses:
        return WriteList(field, false, {"0", "0", "0"}, {FieldType::U32, FieldType::U32, FieldType::F32});
    case FieldType::Parts:
        return WriteParts();
    case FieldType::Handles: {
        // Only the last "handles"-type field counts. Its count is the number of tokens, so no
        // values writes a count of 0 and nothing more.
        const std::vector<std::string>* tokens = Last(field.key);
        const size_t count = tokens ? tokens->size() : 0;
        _out.U32(static_cast<uint32_t>(count));
        return count == 0 || WriteNumbers(FieldType::U32, *tokens, 0, count, field.key);
    }
    default: {
        const std::vector<std::string>* tokens = Last(field.key);
        if (tokens)
            return WriteScalar(field.type, *tokens, field.key);
        // A text's default is the text itself, not tokens.
        if (field.type == FieldType::Text)
            return WriteScalar(field.type, {field.defaults}, field.key);
        // A numeric default is tokenized like a record value. For example, "1 1 1" feeds a Vec3
        // three tokens.
        return WriteScalar(field.type, Tokenize(field.defaults), field.key);
    }
    }
}

bool FieldWriter::WriteParts()
{
    struct Part {
        const std::vector<std::string>* id;
        std::vector<const std::vector<std::string>*> placements;
    };
    std::vector<Part> parts;
    // Walks the fields in record order, so each placement attaches to the nearest "part" above it,
    // whatever other fields lie between them.
    for (const auto& [key, tokens] : _record.fields) {
        if (key == "part") {
            parts.push_back({&tokens, {}});
        } else if (key == "placement") {
            if (parts.empty())
                return Fail("a \"placement\" before any \"part\"");
            parts.back().placements.push_back(&tokens);
        }
    }
    _out.U32(static_cast<uint32_t>(parts.size()));
    for (const Part& part : parts) {
        // Any failure here, including a bad number, is reported with this single message, which
        // replaces the one from WriteNumbers.
        if (part.id->size() != 1 || !WriteNumbers(FieldType::U32, *part.id, 0, 1, "part"))
            return Fail("\"part\" needs one prototype id");
        _out.U32(static_cast<uint32_t>(part.placements.size()));
        for (const auto* placement : part.placements) {
            // The twelve floats are a position and three axes, each of three numbers.
            if (placement->size() != 12)
                return Fail("\"placement\" needs 12 numbers: position and three axes");
            if (!WriteNumbers(FieldType::F32, *placement, 0, 12, "placement"))
                return false;
        }
    }
    return true;
}

bool BuildRecordFile(const std::vector<TextRecord>& records, std::vector<uint8_t>& bytes, std::string& error,
                     RecordWriterFunction write)
{
    ByteWriter out;
    // The count covers the whole vector and is written before any record is checked.
    out.U32(static_cast<uint32_t>(records.size()));
    for (const TextRecord& record : records) {
        if (!write(record, out, error))
            return false;
    }
    // The output vector is assigned only on success. On failure, bytes keep their previous
    // contents.
    bytes = std::move(out.Bytes());
    return true;
}

int RunRecordGenerator(int argc, char** argv, RecordFileBuilder build)
{
    // Exit code 2 means wrong usage, 1 means a read, parse, build or write failure, and 0 means
    // success.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s source.txt out.bin\n", argv[0]);
        return 2;
    }
    std::ifstream source(argv[1], std::ios::binary);
    if (!source) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << source.rdbuf();

    std::vector<TextRecord> records;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ParseRecordText(text.str(), records, error) || !build(records, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The output is opened only after the build has succeeded, so a bad source never truncates an
    // existing file.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

namespace {

const FieldSpec kLightFields[] = {
    {"type", FieldType::U32, "1"},
    {"flag", FieldType::U8, "0"},
    {"colour", FieldType::Vec3, "1 1 1"},
    {"radius", FieldType::F32, "1000"},
    {"second", FieldType::Vec3, "0 0.02 0.0001"},
    {"period", FieldType::U32, "0"},
    {"numbered", FieldType::U32, "0"},
};

// The order of a person: its kind, then the body of that kind.
const FieldSpec kOrderPlain[] = {{"state", FieldType::U32, "0"}};
const FieldSpec kOrderStayAnim[] = {
    {"state", FieldType::U32, "0"},
    {"next_idle", FieldType::U32, "0"},
    {"pause_min", FieldType::U32, "0"},
    {"pause_max", FieldType::U32, "0"},
};
const FieldSpec kOrderMonster[] = {
    {"state", FieldType::U32, "0"},
    {"counter", FieldType::U32, "0"},
    {"stay_to_walk", FieldType::F32, "0.5"},
    {"radius_stay_to_attack", FieldType::U32, "2000"},
    {"radius_attack_to_stay", FieldType::U32, "2000"},
    {"target_id", FieldType::U32, "0"},
    {"center", FieldType::Vec3, "0 0 0"},
    // Last: a migrating creature's body stops before it.
    {"range_radius", FieldType::U32, "0"},
};
const FieldSpec kOrderTurret[] = {
    {"state", FieldType::U32, "0"},
    {"attack_radius", FieldType::U32, "2000"},
};
const FieldSpec kOrderRocket[] = {
    {"state", FieldType::U32, "0"},
    {"accel", FieldType::F32, "0"},
};
const FieldSpec kOrderMine[] = {
    {"state", FieldType::U32, "0"},
    {"counter", FieldType::U32, "375"},
    {"attack_radius", FieldType::U32, "200"},
};
const FieldSpec kOrderExtract[] = {
    {"state", FieldType::U32, "0"},
    {"counter", FieldType::U32, "25"},
};

} // namespace

FieldLayer LightFieldLayer()
{
    return MakeFieldLayer(kLightFields);
}

// Kinds 0, 1 and any number not listed get the plain layer, which holds only "state".
FieldLayer OrderFieldLayer(int64_t kind)
{
    switch (kind) {
    case 2:
        return MakeFieldLayer(kOrderStayAnim);
    case 3:
        return MakeFieldLayer(kOrderMonster);
    case 4:
        return MakeFieldLayer(kOrderTurret);
    case 5:
        return MakeFieldLayer(kOrderRocket);
    case 6: {
        // A migrating creature's body is a monster's without the range radius.
        const FieldLayer monster = MakeFieldLayer(kOrderMonster);
        // Drops the monster layer's last entry, which is why "range_radius" must stay at the end
        // of kOrderMonster.
        return {monster.fields, monster.count - 1};
    }
    case 7:
        return MakeFieldLayer(kOrderMine);
    case 8:
        return MakeFieldLayer(kOrderExtract);
    default:
        return MakeFieldLayer(kOrderPlain);
    }
}

bool FieldWriter::OrderKind(bool hasOrder, int64_t& kind)
{
    // A record without "order" is accepted with kind 0 even when the class has no order.
    kind = 0;
    const std::vector<std::string>* order = Last("order");
    if (!order)
        return true;
    if (!hasOrder)
        return Fail("the class " + _record.className + " has no order");
    // The last "order" field decides. It must be one integer that fits uint32, so a hexadecimal
    // kind such as "0x3" is accepted too.
    if (order->size() != 1 || !ParseIntegerToken((*order)[0], 0, 0xFFFFFFFFll, kind))
        return Fail("\"order\" needs one kind number");
    return true;
}
