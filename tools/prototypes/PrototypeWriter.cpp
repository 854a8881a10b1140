#include "tools/prototypes/PrototypeWriter.h"

namespace {

const FieldSpec kObjectFields[] = {
    {"model", FieldType::U32, "0"},
    {"material", FieldType::U32, "0"},
    {"second_material", FieldType::U32, "0"},
    {"second_material_mode", FieldType::U8, "0"},
    {"distance_detail", FieldType::U8, "1"},
    {"snow_material", FieldType::U32, "0"},
    {"size", FieldType::Vec3, "1 1 1"},
    {"scale", FieldType::Vec3, "1 1 1"},
};
const FieldSpec kActiveFields[] = {
    {"max_durability", FieldType::U32, "100"},
    {"text", FieldType::Text, ""},
    {"animation", FieldType::Animations, nullptr},
    {"sound", FieldType::Sounds, nullptr},
    {"death_effect", FieldType::U32, "0"},
    {"icon", FieldType::U32, "0"},
    {"start_nation", FieldType::U32, "0"},
    {"blocking_class", FieldType::U8, "0"},
};
const FieldSpec kDepositFields[] = {
    {"deposit_value", FieldType::U32, "0"},
    {"unused", FieldType::Words3, "0 0 0"},
};
const FieldSpec kLocationFields[] = {{"type", FieldType::Text, "none"}};
const FieldSpec kGroupFields[] = {{"member", FieldType::Members, nullptr}};
const FieldSpec kFlareFields[] = {{"flare_value", FieldType::U32, "0"}};
const FieldSpec kEffectFields[] = {
    {"attached", FieldType::U32, "0"},
    {"particle_effect", FieldType::U32, "0"},
    {"duration", FieldType::U32, "5000"},
};
const FieldSpec kEmitterFields[] = {
    {"spawned_prototype", FieldType::U32, "0"},
    {"spawn_radius", FieldType::U32, "200"},
    {"second_radius", FieldType::U32, "200"},
    {"max_spawns", FieldType::U32, "1"},
    {"active_period", FieldType::F32, "1"},
    {"pause_period", FieldType::F32, "0"},
    {"spawns_per_period", FieldType::U32, "1"},
    {"cycles", FieldType::U32, "0"},
};
const FieldSpec kCompositeFields[] = {{"part", FieldType::Parts, nullptr}};

constexpr FieldLayer kObject = MakeFieldLayer(kObjectFields);
constexpr FieldLayer kActive = MakeFieldLayer(kActiveFields);

struct ClassInfo {
    const char* name;
    uint32_t code;
    uint32_t defaultFlags;
    FieldLayer layers[3];
    size_t layerCount;
};

// The classes whose bodies the writer knows, with the layers after the base
// part. Items and groups have no object part.
const ClassInfo kClasses[] = {
    {"Entity", 0x10000000, 0x00, {}, 0},
    {"Object", 0x11000000, 0x40, {kObject}, 1},
    {"Active", 0x11100000, 0x41, {kObject, kActive}, 2},
    {"Group", 0x11120000, 0x41, {kActive, MakeFieldLayer(kGroupFields)}, 2},
    {"Deposit", 0x11130000, 0x41, {kObject, kActive, MakeFieldLayer(kDepositFields)}, 3},
    {"Location", 0x11150000, 0x41, {kObject, kActive, MakeFieldLayer(kLocationFields)}, 3},
    {"Flare", 0x11200000, 0x41, {kObject, MakeFieldLayer(kFlareFields)}, 2},
    {"Effect", 0x11300000, 0x41, {kObject, MakeFieldLayer(kEffectFields)}, 2},
    {"Emitter", 0x11500000, 0x40, {kObject, MakeFieldLayer(kEmitterFields)}, 2},
    {"ObjectComposite", 0x11600000, 0x40, {kObject, MakeFieldLayer(kCompositeFields)}, 2},
};

const ClassInfo* FindClass(const std::string& name)
{
    return FindClassInfo(kClasses, name);
}

} // namespace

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
    FieldWriter writer(record, out, error);
    const ClassInfo* info = FindClass(record.className);
    if (!info)
        return writer.Fail("no body format for the class \"" + record.className + "\"");
    if (!writer.CheckKeys(info->layers, info->layerCount, {"flags"}))
        return false;
    out.U32(info->code);
    out.U32(record.id);
    out.Str(record.name);
    if (const std::vector<std::string>* flags = writer.Last("flags")) {
        if (!writer.WriteScalar(FieldType::U32, *flags, "flags"))
            return false;
    } else {
        out.U32(info->defaultFlags);
    }
    return writer.WriteLayers(info->layers, info->layerCount);
}

bool ParsePrototypeText(const std::string& text, std::vector<PrototypeRecord>& records, std::string& error)
{
    return ParseRecordText(text, records, error);
}

bool BuildPrototypeFile(const std::vector<PrototypeRecord>& records, std::vector<uint8_t>& bytes, std::string& error)
{
    return BuildRecordFile(records, bytes, error, WritePrototypeRecord);
}
