/*
 * Writes prototype records. kClasses gives each known class its kind code, default flags, up to
 * five field layers and an optional insert, which is an order or an item's per-kind values, placed
 * after a set number of layers. WritePrototypeRecord checks the class, order kind and keys. It
 * then writes code, id, name and flags, the layers before the insert, the insert, and the
 * remaining layers. WriteItemBody takes its field list from ItemBodyLayout for the record's item
 * kind. Parsing and whole-file building pass straight to the shared record functions.
 */
#include "tools/prototypes/PrototypeWriter.h"

#include "game/model/ItemBodyLayout.h"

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
const FieldSpec kModifierFields[] = {{"bonus", FieldType::Bonuses, nullptr}};
const FieldSpec kQuestFields[] = {{"quest_value", FieldType::U32, "0"}};
const FieldSpec kPersonFields[] = {
    {"speed", FieldType::F32, "0"},
    {"attachment", FieldType::U32, "0"},
};
const FieldSpec kHeroFields[] = {{"hero_value", FieldType::U32, "0"}};
const FieldSpec kRobotFields[] = {
    {"armour_base", FieldType::U32, "0"},
    {"shield_base", FieldType::U32, "0"},
    {"capacity_base", FieldType::U32, "0"},
    {"extra_capacity_base", FieldType::U32, "0"},
    {"byte5", FieldType::U8, "0"},
    {"cost", FieldType::U32, "-1"},
    {"jet_cost", FieldType::U32, "-1"},
    {"robot_case", FieldType::U32, "0"},
    {"event12_prototype", FieldType::U32, "0"},
    {"value10", FieldType::U32, "0"},
    {"equipment", FieldType::U32, "0"},
    {"byte11", FieldType::U8, "0"},
    {"value12", FieldType::U32, "1"},
    {"value13", FieldType::U32, "0"},
    {"byte14", FieldType::U8, "0"},
    {"restore_requirements", FieldType::Words3, "0 0 0"},
    {"byte16", FieldType::U8, "0"},
    {"bytes17", FieldType::U8, "0"},
    {"bytes17b", FieldType::U8, "0"},
    {"bytes17c", FieldType::U8, "0"},
    {"small_value", FieldType::F32, "0.01"},
    {"muzzle1", FieldType::Vec3, "0 0 0"},
    {"muzzle0", FieldType::Vec3, "0 0 0"},
    {"shown_number", FieldType::U8, "0"},
    {"dropped_handles", FieldType::Handles, nullptr},
};
const FieldSpec kItemFields[] = {
    {"item_kind", FieldType::U32, "0"},
    {"slot_category", FieldType::U32, "0"},
    {"byte1", FieldType::U8, "0"},
    {"weight", FieldType::U32, "0"},
    {"byte2", FieldType::U8, "0"},
    {"recipe", FieldType::U32, "0"},
    {"requirements_group", FieldType::U32, "0"},
    {"cost", FieldType::U32, "-1"},
    {"jet_cost", FieldType::U32, "-1"},
    {"robot_case", FieldType::U32, "4"},
    {"min_level", FieldType::U8, "1"},
};
const FieldSpec kItemModifierFields[] = {{"modifiers", FieldType::Handles, nullptr}};

constexpr FieldLayer kObject = MakeFieldLayer(kObjectFields);
constexpr FieldLayer kActive = MakeFieldLayer(kActiveFields);

// Person, Hero and Robot all use this as their third layer, so an insert after three layers lands
// right after the person fields.
constexpr FieldLayer kPerson = MakeFieldLayer(kPersonFields);

// What a class writes between its layers besides plain fields.
enum class Insert {
    None,
    // A person's order template: its kind, then its body.
    Order,
    // An item's per-kind values, as its kind's layout says.
    ItemBody,
};

// Entries that give only five values get Insert::None and insertAfter 0. With insertAfter 0, every
// layer is written after the (empty) insert.
struct ClassInfo {
    const char* name;
    uint32_t code;
    uint32_t defaultFlags;
    FieldLayer layers[5];
    size_t layerCount;
    // Person has three layers and inserts after 3, so its order ends the body. Hero and Robot
    // write their own fields after the order. Item writes its values between its item fields and
    // its modifiers.
    Insert insert = Insert::None;
    // The insert goes after this many layers.
    size_t insertAfter = 0;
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
    {"Light", 0x11400000, 0x40, {kObject, LightFieldLayer()}, 2},
    {"Modifier", 0x12000000, 0x00, {MakeFieldLayer(kModifierFields)}, 1},
    {"Quest", 0x11160000, 0x41, {kObject, kActive, MakeFieldLayer(kQuestFields)}, 3},
    {"Person", 0x11110000, 0x41, {kObject, kActive, kPerson}, 3, Insert::Order, 3},
    {"Hero", 0x11111000, 0x41, {kObject, kActive, kPerson, MakeFieldLayer(kHeroFields)}, 4, Insert::Order, 3},
    {"Robot", 0x11112000, 0x41, {kObject, kActive, kPerson, MakeFieldLayer(kRobotFields)}, 4, Insert::Order, 3},
    {"Item", 0x11140000, 0x41,
     {kActive, MakeFieldLayer(kItemFields), MakeFieldLayer(kItemModifierFields)}, 3, Insert::ItemBody, 2},
};

// The per-kind values of an item: "values" tokens in the order of the
// kind's layout, the rest 0 (the words 18 and 19 of a weapon -1).
bool WriteItemBody(FieldWriter& writer, ByteWriter& out)
{
    // Without "item_kind" the kind is 0. With it, exactly one integer in [-2^31, 2^32-1] is
    // needed, which becomes an int32, so 0xFFFFFFFF gives -1.
    int64_t kind = 0;
    if (const std::vector<std::string>* tokens = writer.Last("item_kind")) {
        if (tokens->size() != 1 || !ParseIntegerToken((*tokens)[0], -0x80000000ll, 0xFFFFFFFFll, kind))
            return writer.Fail("\"item_kind\" needs one number");
    }
    // With no "values" the list is empty and every field takes its default.
    const std::vector<std::string> none;
    const std::vector<std::string>* values = writer.Last("values");
    if (!values)
        values = &none;
    // NextField moves the cursor one field at a time and returns false after the kind's last
    // field.
    const char* cursor = ItemBodyLayout::ForKind(static_cast<int32_t>(kind));
    ItemBodyLayout::Field field;
    size_t index = 0;
    while (ItemBodyLayout::NextField(cursor, field)) {
        // Missing or empty tokens take the default. For example, five fields and values "3 4"
        // write 3, 4, 0, 0, 0.
        std::string token = index < values->size() ? (*values)[index] : "";
        ++index;
        if (token.empty())
            token = field.type == 'F' && (field.index == 18 || field.index == 19) ? "-1" : "0";
        // One-byte fields become U8, other 'F' fields F32, and the rest U32.
        const FieldType type = field.Width() == 1 ? FieldType::U8 : field.type == 'F' ? FieldType::F32 : FieldType::U32;
        if (!writer.WriteScalar(type, {token}, "values"))
            return false;
    }
    // After the loop, index equals the layout's field count, so any token past it is an error.
    if (index < values->size())
        return writer.Fail("\"values\" has more values than the item kind takes");
    return true;
}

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
    // Only classes with the order insert (Person, Hero, Robot) read an order kind.
    int64_t orderKind = 0;
    if (!writer.OrderKind(info->insert == Insert::Order, orderKind))
        return false;
    std::vector<FieldLayer> layers(info->layers, info->layers + info->layerCount);
    if (info->insert == Insert::Order)
        layers.push_back(OrderFieldLayer(orderKind));
    // These keys are not in any layer, so CheckKeys must be told to accept them: flags for every
    // class, order for the order classes, values for items.
    std::vector<std::string> extraKeys{"flags"};
    if (info->insert == Insert::Order)
        extraKeys.push_back("order");
    if (info->insert == Insert::ItemBody)
        extraKeys.push_back("values");
    if (!writer.CheckKeys(layers.data(), layers.size(), extraKeys))
        return false;
    // Body order: code, id, name, flags. Here the id comes before the name.
    out.U32(info->code);
    out.U32(record.id);
    out.Str(record.name);
    // A given "flags" replaces the class default. For example, Active without it writes 0x41.
    if (const std::vector<std::string>* flags = writer.Last("flags")) {
        if (!writer.WriteScalar(FieldType::U32, *flags, "flags"))
            return false;
    } else {
        out.U32(info->defaultFlags);
    }
    // Writes layers [0, insertAfter). For Robot these are Object, Active and Person.
    if (!writer.WriteLayers(info->layers, info->insertAfter))
        return false;
    switch (info->insert) {
    case Insert::Order: {
        // The kind comes first, then the order layer it selects.
        out.U32(static_cast<uint32_t>(orderKind));
        const FieldLayer order = OrderFieldLayer(orderKind);
        if (!writer.WriteLayers(&order, 1))
            return false;
        break;
    }
    case Insert::ItemBody:
        if (!WriteItemBody(writer, out))
            return false;
        break;
    case Insert::None:
        break;
    }
    // The rest of the layers. For Robot this is its robot fields; for Item, the modifier handles
    // after the item body.
    return writer.WriteLayers(info->layers + info->insertAfter, info->layerCount - info->insertAfter);
}

bool ParsePrototypeText(const std::string& text, std::vector<PrototypeRecord>& records, std::string& error)
{
    return ParseRecordText(text, records, error);
}

bool BuildPrototypeFile(const std::vector<PrototypeRecord>& records, std::vector<uint8_t>& bytes, std::string& error)
{
    return BuildRecordFile(records, bytes, error, WritePrototypeRecord);
}
