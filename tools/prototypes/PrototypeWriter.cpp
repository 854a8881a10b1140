#include "tools/prototypes/PrototypeWriter.h"

#include <charconv>
#include <cstring>
#include <sstream>

namespace {

enum class Type { U8, U32, F32, Vec3, Text, Words3, Animations, Sounds, Members, Parts };

struct Field {
    const char* key;
    Type type;
    const char* defaults;
};

struct Layer {
    const Field* fields;
    size_t count;
};

template <size_t N>
constexpr Layer MakeLayer(const Field (&fields)[N])
{
    return {fields, N};
}

const Field kObjectFields[] = {
    {"model", Type::U32, "0"},
    {"material", Type::U32, "0"},
    {"second_material", Type::U32, "0"},
    {"second_material_mode", Type::U8, "0"},
    {"distance_detail", Type::U8, "1"},
    {"snow_material", Type::U32, "0"},
    {"size", Type::Vec3, "1 1 1"},
    {"scale", Type::Vec3, "1 1 1"},
};
const Field kActiveFields[] = {
    {"max_durability", Type::U32, "100"},
    {"text", Type::Text, ""},
    {"animation", Type::Animations, nullptr},
    {"sound", Type::Sounds, nullptr},
    {"death_effect", Type::U32, "0"},
    {"icon", Type::U32, "0"},
    {"start_nation", Type::U32, "0"},
    {"blocking_class", Type::U8, "0"},
};
const Field kDepositFields[] = {
    {"deposit_value", Type::U32, "0"},
    {"unused", Type::Words3, "0 0 0"},
};
const Field kLocationFields[] = {{"type", Type::Text, "none"}};
const Field kGroupFields[] = {{"member", Type::Members, nullptr}};
const Field kFlareFields[] = {{"flare_value", Type::U32, "0"}};
const Field kEffectFields[] = {
    {"attached", Type::U32, "0"},
    {"particle_effect", Type::U32, "0"},
    {"duration", Type::U32, "5000"},
};
const Field kEmitterFields[] = {
    {"spawned_prototype", Type::U32, "0"},
    {"spawn_radius", Type::U32, "200"},
    {"second_radius", Type::U32, "200"},
    {"max_spawns", Type::U32, "1"},
    {"active_period", Type::F32, "1"},
    {"pause_period", Type::F32, "0"},
    {"spawns_per_period", Type::U32, "1"},
    {"cycles", Type::U32, "0"},
};
const Field kCompositeFields[] = {{"part", Type::Parts, nullptr}};

constexpr Layer kObject = MakeLayer(kObjectFields);
constexpr Layer kActive = MakeLayer(kActiveFields);

struct ClassInfo {
    const char* name;
    uint32_t code;
    uint32_t defaultFlags;
    Layer layers[3];
    size_t layerCount;
};

// The classes whose bodies the writer knows, with the layers after the base
// part. Items and groups have no object part.
const ClassInfo kClasses[] = {
    {"Entity", 0x10000000, 0x00, {}, 0},
    {"Object", 0x11000000, 0x40, {kObject}, 1},
    {"Active", 0x11100000, 0x41, {kObject, kActive}, 2},
    {"Group", 0x11120000, 0x41, {kActive, MakeLayer(kGroupFields)}, 2},
    {"Deposit", 0x11130000, 0x41, {kObject, kActive, MakeLayer(kDepositFields)}, 3},
    {"Location", 0x11150000, 0x41, {kObject, kActive, MakeLayer(kLocationFields)}, 3},
    {"Flare", 0x11200000, 0x41, {kObject, MakeLayer(kFlareFields)}, 2},
    {"Effect", 0x11300000, 0x41, {kObject, MakeLayer(kEffectFields)}, 2},
    {"Emitter", 0x11500000, 0x40, {kObject, MakeLayer(kEmitterFields)}, 2},
    {"ObjectComposite", 0x11600000, 0x40, {kObject, MakeLayer(kCompositeFields)}, 2},
};

const ClassInfo* FindClass(const std::string& name)
{
    for (const ClassInfo& info : kClasses) {
        if (name == info.name)
            return &info;
    }
    return nullptr;
}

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
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            const size_t stop = end == std::string::npos ? text.size() : end;
            tokens.push_back(text.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r')
            ++end;
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool ParseInteger(const std::string& token, int64_t minimum, int64_t maximum, int64_t& value)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    bool negative = false;
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t magnitude = 0;
    const auto result = std::from_chars(begin, end, magnitude, base);
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return value >= minimum && value <= maximum;
}

class RecordWriter {
public:
    RecordWriter(const PrototypeRecord& record, ByteWriter& out, std::string& error)
        : _record(record)
        , _out(out)
        , _error(error)
    {
    }

    bool Write()
    {
        const ClassInfo* info = FindClass(_record.className);
        if (!info)
            return Fail("no body format for the class \"" + _record.className + "\"");
        if (!CheckKeys(*info))
            return false;
        _out.U32(info->code);
        _out.U32(_record.id);
        _out.Str(_record.name);
        const std::vector<std::string>* flags = Last("flags");
        if (flags) {
            if (!WriteScalar(Type::U32, *flags, "flags"))
                return false;
        } else {
            _out.U32(info->defaultFlags);
        }
        for (size_t l = 0; l < info->layerCount; ++l) {
            const Layer& layer = info->layers[l];
            for (size_t f = 0; f < layer.count; ++f) {
                if (!WriteField(layer.fields[f]))
                    return false;
            }
        }
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        _error = "record " + std::to_string(_record.id) + " \"" + _record.name + "\": " + reason;
        return false;
    }

    bool CheckKeys(const ClassInfo& info)
    {
        for (const auto& [key, tokens] : _record.fields) {
            bool known = key == "flags";
            for (size_t l = 0; l < info.layerCount && !known; ++l) {
                for (size_t f = 0; f < info.layers[l].count && !known; ++f) {
                    const Field& field = info.layers[l].fields[f];
                    known = key == field.key || (field.type == Type::Parts && key == "placement");
                }
            }
            if (!known)
                return Fail(std::string("the class ") + info.name + " has no field \"" + key + "\"");
        }
        return true;
    }

    const std::vector<std::string>* Last(const char* key) const
    {
        const std::vector<std::string>* found = nullptr;
        for (const auto& [name, tokens] : _record.fields) {
            if (name == key)
                found = &tokens;
        }
        return found;
    }

    bool WriteNumbers(Type type, const std::vector<std::string>& tokens, size_t first, size_t count, const char* key)
    {
        if (tokens.size() < first + count)
            return Fail(std::string("\"") + key + "\" needs " + std::to_string(count) + " values");
        for (size_t i = first; i < first + count; ++i) {
            const std::string& token = tokens[i];
            if (type == Type::F32) {
                float value = 0.0f;
                const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
                if (result.ec != std::errc() || result.ptr != token.data() + token.size())
                    return Fail(std::string("\"") + key + "\" has the bad number \"" + token + "\"");
                _out.F32(value);
                continue;
            }
            int64_t value = 0;
            const int64_t maximum = type == Type::U8 ? 0xFF : 0xFFFFFFFFll;
            const int64_t minimum = type == Type::U8 ? 0 : -0x80000000ll;
            if (!ParseInteger(token, minimum, maximum, value))
                return Fail(std::string("\"") + key + "\" has the bad number \"" + token + "\"");
            if (type == Type::U8)
                _out.U8(static_cast<uint8_t>(value));
            else
                _out.U32(static_cast<uint32_t>(value));
        }
        return true;
    }

    bool WriteScalar(Type type, const std::vector<std::string>& tokens, const char* key)
    {
        switch (type) {
        case Type::U8:
        case Type::U32:
        case Type::F32:
            return WriteNumbers(type, tokens, 0, 1, key);
        case Type::Vec3:
            return WriteNumbers(Type::F32, tokens, 0, 3, key);
        case Type::Words3:
            return WriteNumbers(Type::U32, tokens, 0, 3, key);
        case Type::Text:
            if (tokens.size() != 1)
                return Fail(std::string("\"") + key + "\" needs one text");
            _out.Str(tokens[0]);
            return true;
        default:
            return Fail("internal: not a scalar");
        }
    }

    std::vector<const std::vector<std::string>*> All(const char* key) const
    {
        std::vector<const std::vector<std::string>*> found;
        for (const auto& [name, tokens] : _record.fields) {
            if (name == key)
                found.push_back(&tokens);
        }
        return found;
    }

    // A list entry: a name, then numbers with defaults for those not given.
    bool WriteEntry(const std::vector<std::string>& tokens, bool named, std::vector<std::string> defaults,
                    std::vector<Type> types, const char* key)
    {
        size_t first = 0;
        if (named) {
            if (tokens.empty())
                return Fail(std::string("\"") + key + "\" needs a name");
            _out.Str(tokens[0]);
            first = 1;
        }
        if (tokens.size() > first + defaults.size())
            return Fail(std::string("\"") + key + "\" has too many values");
        for (size_t i = first; i < tokens.size(); ++i)
            defaults[i - first] = tokens[i];
        for (size_t i = 0; i < defaults.size(); ++i) {
            if (!WriteNumbers(types[i], defaults, i, 1, key))
                return false;
        }
        return true;
    }

    bool WriteField(const Field& field)
    {
        switch (field.type) {
        case Type::Animations: {
            const auto entries = All(field.key);
            _out.U32(static_cast<uint32_t>(entries.size()));
            for (const auto* tokens : entries) {
                if (!WriteEntry(*tokens, true, {"0", "0", "0", "0"}, {Type::U32, Type::U32, Type::U32, Type::U32},
                                field.key))
                    return false;
            }
            return true;
        }
        case Type::Sounds: {
            const auto entries = All(field.key);
            _out.U32(static_cast<uint32_t>(entries.size()));
            for (const auto* tokens : entries) {
                if (!WriteEntry(*tokens, true, {"0", "0"}, {Type::U32, Type::U32}, field.key))
                    return false;
            }
            return true;
        }
        case Type::Members: {
            const auto entries = All(field.key);
            _out.U32(static_cast<uint32_t>(entries.size()));
            for (const auto* tokens : entries) {
                if (!WriteEntry(*tokens, false, {"0", "-1", "0", "0"}, {Type::U32, Type::U32, Type::U32, Type::U8},
                                field.key))
                    return false;
            }
            return true;
        }
        case Type::Parts:
            return WriteParts();
        default: {
            const std::vector<std::string>* tokens = Last(field.key);
            if (tokens)
                return WriteScalar(field.type, *tokens, field.key);
            // A text's default is the text itself, not tokens.
            if (field.type == Type::Text)
                return WriteScalar(field.type, {field.defaults}, field.key);
            return WriteScalar(field.type, Tokenize(field.defaults), field.key);
        }
        }
    }

    bool WriteParts()
    {
        struct Part {
            const std::vector<std::string>* id;
            std::vector<const std::vector<std::string>*> placements;
        };
        std::vector<Part> parts;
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
            if (part.id->size() != 1 || !WriteNumbers(Type::U32, *part.id, 0, 1, "part"))
                return Fail("\"part\" needs one prototype id");
            _out.U32(static_cast<uint32_t>(part.placements.size()));
            for (const auto* placement : part.placements) {
                if (placement->size() != 12)
                    return Fail("\"placement\" needs 12 numbers: position and three axes");
                if (!WriteNumbers(Type::F32, *placement, 0, 12, "placement"))
                    return false;
            }
        }
        return true;
    }

    const PrototypeRecord& _record;
    ByteWriter& _out;
    std::string& _error;
};

} // namespace

ByteWriter& ByteWriter::U8(uint8_t value)
{
    _bytes.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        _bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

ByteWriter& ByteWriter::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

ByteWriter& ByteWriter::Str(const std::string& text)
{
    U32(static_cast<uint32_t>(text.size()));
    _bytes.insert(_bytes.end(), text.begin(), text.end());
    return *this;
}

PrototypeRecord::PrototypeRecord(std::string className, uint32_t id, std::string name)
    : className(std::move(className))
    , id(id)
    , name(std::move(name))
{
}

PrototypeRecord& PrototypeRecord::Set(const std::string& key, const std::string& text)
{
    fields.emplace_back(key, Tokenize(text));
    return *this;
}

bool PrototypeKindCode(const std::string& className, uint32_t& code)
{
    const ClassInfo* info = FindClass(className);
    if (!info)
        return false;
    code = info->code;
    return true;
}

bool WritePrototypeRecord(const PrototypeRecord& record, ByteWriter& out, std::string& error)
{
    return RecordWriter(record, out, error).Write();
}

bool ParsePrototypeText(const std::string& text, std::vector<PrototypeRecord>& records, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::vector<std::string> tokens = Tokenize(line);
        const bool indented = line[0] == ' ' || line[0] == '\t';
        if (!indented) {
            int64_t id = 0;
            if (tokens.size() != 3 || !ParseInteger(tokens[1], 0, 0xFFFFFFFFll, id)) {
                error = "line " + std::to_string(number) + ": a record starts with: Class id \"name\"";
                return false;
            }
            records.emplace_back(tokens[0], static_cast<uint32_t>(id), tokens[2]);
            continue;
        }
        if (records.empty()) {
            error = "line " + std::to_string(number) + ": a field before any record";
            return false;
        }
        records.back().fields.emplace_back(tokens[0], std::vector<std::string>(tokens.begin() + 1, tokens.end()));
    }
    return true;
}

bool BuildPrototypeFile(const std::vector<PrototypeRecord>& records, std::vector<uint8_t>& bytes, std::string& error)
{
    ByteWriter out;
    out.U32(static_cast<uint32_t>(records.size()));
    for (const PrototypeRecord& record : records) {
        if (!WritePrototypeRecord(record, out, error))
            return false;
    }
    bytes = std::move(out.Bytes());
    return true;
}
