/*
 * Writes passive-entity records. kClasses maps each known class name to its kind code and to the
 * field layers its body has after the shared entity layer. WritePassiveRecord looks the class up,
 * reads an order kind for classes that have one, and checks the record's keys against every layer
 * it will use. It then emits code, name, entity fields, id, the class layers and, for persons and
 * robots, the order kind and order fields. BuildPassiveFile hands this writer to BuildRecordFile
 * for the whole file.
 */
#include "tools/passive/PassiveWriter.h"

namespace {

// Every non-empty record writes these before its id.
const FieldSpec kEntityFields[] = {
    {"flags", FieldType::U32, "0"},
    {"skipped", FieldType::U32, "0"},
};
const FieldSpec kObjectFields[] = {
    {"position", FieldType::Vec3, "0 0 0"},
    {"x_axis", FieldType::Vec3, "1 0 0"},
    {"y_axis", FieldType::Vec3, "0 1 0"},
    {"z_axis", FieldType::Vec3, "0 0 1"},
};
const FieldSpec kActiveFields[] = {
    {"nation", FieldType::U32, "0"},
    {"durability", FieldType::U32, "100"},
    {"text", FieldType::Text, ""},
    {"tick", FieldType::U32, "0"},
    {"container", FieldType::U32, "0"},
    {"place_kind", FieldType::U32, "0"},
    {"slot", FieldType::U32, "-1"},
    {"extra", FieldType::U32, "0"},
    {"contents", FieldType::Handles, nullptr},
};
const FieldSpec kFlareFields[] = {{"flare_value", FieldType::U32, "0"}};
const FieldSpec kEffectFields[] = {
    {"origin", FieldType::Vec3, "1000000 1000000 1000000"},
    {"last_emitter_position", FieldType::Vec3, "1000000 1000000 1000000"},
    {"life", FieldType::U32, "-1"},
};
const FieldSpec kEmitterFields[] = {
    {"accumulator", FieldType::F32, "0"},
    {"kept_a", FieldType::U32, "0"},
    {"tick", FieldType::U32, "0"},
    {"kept_b", FieldType::U32, "0"},
    {"kept_c", FieldType::U32, "0"},
    {"kept_d", FieldType::U32, "0"},
    {"spawns", FieldType::Handles, nullptr},
    {"unused", FieldType::U32, "0"},
};

constexpr FieldLayer kObject = MakeFieldLayer(kObjectFields);
constexpr FieldLayer kActive = MakeFieldLayer(kActiveFields);

// layers holds up to two layers, of which layerCount are used. hasOrder appends the order kind and
// an order layer chosen by that kind.
struct ClassInfo {
    const char* name;
    uint32_t code;
    FieldLayer layers[2];
    size_t layerCount;
    bool hasOrder;
};

// The body layers after the entity part of every instance class.
const ClassInfo kClasses[] = {
    {"Entity", 0x20000000, {}, 0, false},
    {"Modifier", 0x22000000, {}, 0, false},
    {"Object", 0x21000000, {kObject}, 1, false},
    {"ObjectComposite", 0x21600000, {kObject}, 1, false},
    {"Flare", 0x21200000, {kObject, MakeFieldLayer(kFlareFields)}, 2, false},
    {"Effect", 0x21300000, {kObject, MakeFieldLayer(kEffectFields)}, 2, false},
    {"Light", 0x21400000, {kObject, LightFieldLayer()}, 2, false},
    {"Emitter", 0x21500000, {kObject, MakeFieldLayer(kEmitterFields)}, 2, false},
    {"Active", 0x21100000, {kObject, kActive}, 2, false},
    {"Group", 0x21120000, {kObject, kActive}, 2, false},
    {"Deposit", 0x21130000, {kObject, kActive}, 2, false},
    {"Item", 0x21140000, {kObject, kActive}, 2, false},
    {"Location", 0x21150000, {kObject, kActive}, 2, false},
    {"Quest", 0x21160000, {kObject, kActive}, 2, false},
    {"Hero", 0x21111000, {kObject, kActive}, 2, false},
    {"Person", 0x21110000, {kObject, kActive}, 2, true},
    {"Robot", 0x21112000, {kObject, kActive}, 2, true},
};

const ClassInfo* FindClass(const std::string& name)
{
    return FindClassInfo(kClasses, name);
}

} // namespace

bool PassiveKindCode(const std::string& className, uint32_t& code)
{
    const ClassInfo* info = FindClass(className);
    if (!info)
        return false;
    code = info->code;
    return true;
}

bool WritePassiveRecord(const PassiveRecord& record, ByteWriter& out, std::string& error)
{
    // Checked before the lookup, so "empty" needs no kClasses entry and writes only a zero code.
    if (record.className == "empty") {
        out.U32(0);
        return true;
    }
    FieldWriter writer(record, out, error);
    const ClassInfo* info = FindClass(record.className);
    if (!info)
        return writer.Fail("no body format for the class \"" + record.className + "\"");
    // Class lookup, order kind and key checks all run before the first byte of the record is
    // appended.
    int64_t orderKind = 0;
    if (!writer.OrderKind(info->hasOrder, orderKind))
        return false;
    const FieldLayer entity = MakeFieldLayer(kEntityFields);
    // Every layer the body uses, plus the order layer, so that CheckKeys accepts exactly their
    // field names and "order".
    std::vector<FieldLayer> layers{entity};
    layers.insert(layers.end(), info->layers, info->layers + info->layerCount);
    if (info->hasOrder)
        layers.push_back(OrderFieldLayer(orderKind));
    if (!writer.CheckKeys(layers.data(), layers.size(), {"order"}))
        return false;

    // Body order: code, name, entity layer, id, class layers. The id comes after the entity
    // fields, not before the name.
    out.U32(info->code);
    out.Str(record.name);
    if (!writer.WriteLayers(&entity, 1))
        return false;
    out.U32(record.id);
    if (!writer.WriteLayers(info->layers, info->layerCount))
        return false;
    if (!info->hasOrder)
        return true;
    // The order's kind precedes its fields so that the layout of those fields can be chosen from
    // it.
    out.U32(static_cast<uint32_t>(orderKind));
    const FieldLayer order = OrderFieldLayer(orderKind);
    return writer.WriteLayers(&order, 1);
}

bool BuildPassiveFile(const std::vector<PassiveRecord>& records, std::vector<uint8_t>& bytes, std::string& error)
{
    return BuildRecordFile(records, bytes, error, WritePassiveRecord);
}
