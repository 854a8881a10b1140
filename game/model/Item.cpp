/*
 * Computes an item's parameters from its prototype and its modifiers, holds its stack, magazine
 * and modifier list, reads them from the network stream, and writes its tooltip description.
 * Modifier bonuses are merged into a cached list that ModifiersChanged invalidates. Adding or
 * removing modifiers goes through it and marks any robot holding the item for recompute.
 * ApplyModifiers routes each parameter number through fixed tables of prototype words and
 * bonus-only ranges, and Describe builds its text from those computed values. The repair price of
 * a set of items uses the same cost and durability values.
 */
#include "game/model/Item.h"

#include "game/base/FormatChecked.h"
#include "game/model/DescriptionText.h"
#include "game/model/ItemPrototype.h"
#include "game/model/LocationPrototype.h"
#include "game/model/ModifierPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/model/WorldContext.h"

#include "netkit/BitStream.h"

#include <algorithm>
#include <cmath>

namespace {

// Computed parameters of an item.
enum ItemParam : int {
    // These parameter numbers are shared with the tables below and with Describe. Each minimum
    // must sit exactly one below its maximum, because ApplyModifiers caps a minimum with parameter
    // + 1.
    kCost = 0,
    kJetCost = 1,
    kImpactMin = 33,
    kImpactMax = 34,
    kEnergyMin = 35,
    kEnergyMax = 36,
    kRangeMin = 37,
    kRangeMax = 38,
    kWeight = 49,
    kBonusOnlyAnyKind = 67,
};

// A parameter that adds a prototype word of one item kind.
struct WordParam {
    // Each entry holds the parameter number, the item kind that owns it, the index of the
    // prototype word read as its base value, and whether that word is read as a float.
    int parameter;
    int32_t itemKind;
    int word;
    bool isFloat;
};

// FindWordParam searches this table linearly and each parameter appears once, so the first match
// is the only one. A parameter listed here never reaches the bonus-only or skill checks in
// ApplyModifiers.
constexpr WordParam kWordParams[] = {
    {kImpactMin, 1, 0, false}, {kImpactMax, 1, 1, false}, {kEnergyMin, 1, 2, false}, {kEnergyMax, 1, 3, false},
    {kRangeMin, 1, 5, false},  {kRangeMax, 1, 6, false},  {39, 11, 0, false},        {40, 12, 0, false},
    {41, 16, 0, false},        {42, 16, 1, false},        {43, 1, 4, false},         {44, 1, 17, false},
    {45, 17, 1, false},        {46, 10, 0, false},        {47, 4, 0, false},         {48, 8, 1, false},
    {50, 3, 0, false},         {51, 2, 0, false},         {52, 5, 0, false},         {53, 7, 0, false},
    {54, 9, 0, true},
};

// Parameters that only modifiers give, with the item kind that has them (0:
// any kind).
struct BonusOnlyParam {
    int first;
    int last;
    int32_t itemKind;
};

// Ranges are inclusive, so 55 to 59 is one entry covering five parameters. The last entry's kind 0
// lets any item kind carry it.
constexpr BonusOnlyParam kBonusOnlyParams[] = {
    {55, 59, 1}, {60, 60, 10}, {61, 61, 4}, {62, 62, 8}, {63, 63, 9},
    {64, 64, 3}, {65, 65, 2},  {66, 66, 6}, {kBonusOnlyAnyKind, kBonusOnlyAnyKind, 0},
};

// Skill parameters get bonuses on the caller's value whatever the item kind. They are 3 to 14 and
// 68 to 72, both ends included.
bool IsSkillParam(int parameter)
{
    return (parameter >= 3 && parameter <= 14) || (parameter >= 68 && parameter <= 72);
}

const WordParam* FindWordParam(int parameter)
{
    for (const WordParam& entry : kWordParams) {
        if (entry.parameter == parameter)
            return &entry;
    }
    return nullptr;
}

// Returns the first range that contains the parameter; the ranges do not overlap.
const BonusOnlyParam* FindBonusOnlyParam(int parameter)
{
    for (const BonusOnlyParam& entry : kBonusOnlyParams) {
        if (parameter >= entry.first && parameter <= entry.last)
            return &entry;
    }
    return nullptr;
}

} // namespace

// One counter serves the whole process and starts at 1 on the first call, so no item ever receives
// a version number that was already handed out.
uint64_t Item::NextModifierVersion()
{
    static uint64_t version = 0;
    return ++version;
}

void Item::ModifiersChanged()
{
    // Clearing the flag makes the next MergedBonuses call rebuild the list, and the item's version
    // is replaced by a new process-wide number.
    _bonusesValid = false;
    _modifierVersion = NextModifierVersion();
}

bool Item::IsUsable() const
{
    // An item held in the second slots counts as not usable; any other place, including none,
    // counts as usable.
    return GetPlace().kind != kPlaceSecondSlots;
}

const ItemPrototype* Item::GetItemPrototype() const
{
    const EntityPrototype* prototype = GetPrototype();
    // Null when there is no prototype or it is not an item prototype, so callers fall back to kind
    // 0 or to the unchanged value.
    return prototype && prototype->IsA(ItemPrototype::kCode) ? static_cast<const ItemPrototype*>(prototype) : nullptr;
}

int32_t Item::GetItemKind() const
{
    const ItemPrototype* prototype = GetItemPrototype();
    return prototype ? prototype->GetItemKind() : 0;
}

Robot* Item::GetContainingRobot() const
{
    // Only a place inside a container can lead to a robot; a stale handle or a non-robot container
    // gives null.
    if (!GetPlace().InContainer())
        return nullptr;
    Entity* container = ResolveEntityHandle(GetPlace().container, GetWorld());
    return container && container->IsRobot() ? static_cast<Robot*>(container) : nullptr;
}

double Item::GetParam(uint32_t parameter) const
{
    // The stack lives in its own field rather than in the parameter storage of Active.
    if (parameter == kParamStack)
        return _stack;
    return Active::GetParam(parameter);
}

void Item::SetParam(uint32_t parameter, double value, bool notify)
{
    if (parameter != kParamStack) {
        Active::SetParam(parameter, value, notify);
        return;
    }
    // The value is truncated and clamped to 1 through 4294967295. For example, 2.7 gives 2; 0.5,
    // -3 and NaN give 1 because the negated comparison is true for them; anything at or above the
    // top gives the maximum. An item therefore never holds a stack of 0.
    const double whole = std::trunc(value);
    const uint32_t stack = !(whole >= 1.0) ? 1u : whole >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);
    SetTracked(_stack, stack, kParamStack, notify);
}

void Item::FlushChanges()
{
    // The change masks are read before the base flush, so a robot carrying this item recomputes
    // whenever anything in either mask changed.
    if (GetChangeMask() != 0 || GetChangeMask2() != 0) {
        if (Robot* robot = GetContainingRobot())
            robot->MarkForRecompute();
    }
    Active::FlushChanges();
}

const std::vector<ParamBonus>& Item::MergedBonuses() const
{
    // Prototypes do not change once loaded: only the item's own modifiers
    // make the list stale.
    if (!_bonusesValid) {
        // The list is built from the item's own modifiers and from those its prototype lists, then
        // merged. _bonuses and _bonusesValid change inside a const method and act as a cache.
        _bonuses.clear();
        CollectModifierBonuses(_bonuses);
        MergeBonuses(_bonuses);
        _bonusesValid = true;
    }
    return _bonuses;
}

double Item::Bonuses(int32_t parameter, double value, int pass) const
{
    // Only pass 1 applies the merged bonuses. Any other pass returns the value untouched, so pass
    // 0 reads prototype values alone.
    return pass == 1 ? ApplyBonuses(MergedBonuses(), parameter, value) : value;
}

double Item::ApplyModifiers(int parameter, double value, int flag) const
{
    // Without an item prototype every parameter passes the caller's value through. Otherwise value
    // is added to the result for most parameters, and flag selects the bonus pass.
    const ItemPrototype* prototype = GetItemPrototype();
    if (!prototype)
        return value;
    const int32_t kind = prototype->GetItemKind();
    switch (parameter) {
    case kCost: {
        double cost = Bonuses(parameter, prototype->GetCost(), flag);
        // A skill book's cost scales with its remaining durability: cost 100 at durability 30 of a
        // maximum of 60 gives 50. A maximum of 0 leaves the cost unscaled.
        if (kind == ItemPrototype::kSkillBook) {
            const double maximum = ApplyModifiers(kModMaxDurability, 0.0, 0);
            if (maximum != 0.0)
                cost *= GetDurability() / maximum;
        } else if (kind == ItemPrototype::kAmmunition && prototype->GetMagazineSize() != 0) {
            // Ammunition scales by its loaded share: 20 rounds in a 40-round magazine halve the
            // cost. A magazine size of 0 skips the scaling.
            cost *= static_cast<double>(_magazine) / prototype->GetMagazineSize();
        }
        // The result is clamped at 0 after the caller's value is added, so bonuses and value
        // together never make a price negative.
        return std::max(0.0, cost + value);
    }
    case kJetCost:
        return std::max(0.0, Bonuses(parameter, prototype->GetJetCost(), flag) + value);
    case kModMaxDurability:
        // Maximum durability takes no bonuses, whichever pass is asked for.
        return prototype->GetMaxDurability() + value;
    case kWeight:
        // Weight counts the whole stack: 5 pieces of weight 2 give 10, plus the caller's value.
        return value + static_cast<double>(_stack) * Bonuses(parameter, prototype->GetWeight(), flag);
    default:
        break;
    }
    if (const WordParam* word = FindWordParam(parameter)) {
        // A table parameter that belongs to another item kind passes the value through unchanged.
        if (kind != word->itemKind)
            return value;
        const double base = word->isFloat ? prototype->GetWordFloat(word->word) : prototype->GetWord(word->word);
        const double result = Bonuses(parameter, base, flag) + value;
        // A minimum never exceeds the modified maximum beside it.
        if (parameter == kImpactMin || parameter == kEnergyMin || parameter == kRangeMin)
            return std::min(result, ApplyModifiers(parameter + 1, 0.0, 1));
        return result;
    }
    if (const BonusOnlyParam* bonusOnly = FindBonusOnlyParam(parameter)) {
        // Kind 0 in the table matches every item; any other kind must match exactly, or the value
        // passes through.
        if (bonusOnly->itemKind != 0 && kind != bonusOnly->itemKind)
            return value;
        // Bonus-only parameters have no base value: the caller's value is dropped, and any pass
        // other than 1 gives 0.
        return flag == 1 ? Bonuses(parameter, 0.0, 1) : 0.0;
    }
    // Skill parameters add bonuses on the caller's value for any item kind; every other parameter
    // returns the value as given.
    if (IsSkillParam(parameter))
        return Bonuses(parameter, value, flag);
    return value;
}

void Item::CollectModifierBonuses(std::vector<ParamBonus>& list) const
{
    // The item's contribution is gathered into its own list first and handed to InsertBonuses as
    // one batch.
    std::vector<ParamBonus> added;
    AppendModifierBonuses(added);
    InsertBonuses(list, std::move(added));
}

void Item::AppendModifierBonuses(std::vector<ParamBonus>& added) const
{
    // Each of the item's own modifiers adds its prototype's bonuses once per level, so a level-3
    // modifier counts three times. Entries with id 0, level 0 or an unknown prototype add nothing.
    for (const ItemModifier& modifier : _modifiers) {
        if (modifier.id == 0 || modifier.level == 0)
            continue;
        const auto* prototype = GetPrototypeAs<ModifierPrototype>(modifier.id);
        if (!prototype)
            continue;
        for (uint8_t level = 0; level < modifier.level; ++level)
            added.insert(added.end(), prototype->GetBonuses().begin(), prototype->GetBonuses().end());
    }
    if (const ItemPrototype* itemPrototype = GetItemPrototype()) {
        // Modifiers listed on the item prototype add their bonuses once each and have no level.
        for (uint32_t id : itemPrototype->GetModifiers()) {
            if (const auto* prototype = GetPrototypeAs<ModifierPrototype>(id))
                added.insert(added.end(), prototype->GetBonuses().begin(), prototype->GetBonuses().end());
        }
    }
}

bool Item::AddModifier(int32_t id, int32_t levels)
{
    // A level count outside 0 to kMaxLevel, negative counts included, becomes kMaxLevel instead of
    // failing.
    if (levels < 0 || levels > ItemModifier::kMaxLevel)
        levels = ItemModifier::kMaxLevel;
    // The id must fit the 16-bit record and name a known modifier prototype; otherwise nothing
    // changes and false is returned.
    if (id <= 0 || id > 0xFFFF || !GetPrototypeAs<ModifierPrototype>(id))
        return false;
    ItemModifier record{static_cast<uint16_t>(id), static_cast<uint8_t>(levels)};
    auto entry = std::find_if(_modifiers.begin(), _modifiers.end(),
                              [&](const ItemModifier& modifier) { return modifier.id == record.id; });
    // An existing entry for the id grows by the added levels, capped at kMaxLevel, so this method
    // never adds a second entry for the same id.
    if (entry != _modifiers.end())
        entry->level = static_cast<uint8_t>(std::min<int32_t>(entry->level + levels, ItemModifier::kMaxLevel));
    else
        _modifiers.push_back(record);
    ModifiersChanged();
    // The notification points at the local record, which exists only during this call and holds
    // the requested levels rather than the resulting total. The item's handle goes as the second
    // argument.
    Notify(kItemModifierAdded, reinterpret_cast<intptr_t>(&record), static_cast<intptr_t>(GetHandle()));
    if (Robot* robot = GetContainingRobot())
        robot->MarkForRecompute();
    return true;
}

bool Item::RemoveModifier(int32_t id, int32_t levels)
{
    // A level count of zero or less removes nothing and still returns true.
    bool removed = true;
    // The loop lets one call take levels from several entries with the same id, as a stream read
    // can produce. Removing 3 from level 5 leaves 2. Removing 7 from level 5 erases the entry;
    // with 2 levels left and no further entry, the call returns false.
    while (levels > 0) {
        auto entry = std::find_if(_modifiers.begin(), _modifiers.end(),
                                  [&](const ItemModifier& modifier) { return modifier.id == id; });
        if (entry == _modifiers.end()) {
            removed = false;
            break;
        }
        ItemModifier record = *entry;
        if (levels < entry->level) {
            entry->level = static_cast<uint8_t>(entry->level - levels);
            // The notified record carries only the levels removed; a whole removal reports the
            // entry's full level.
            record.level = static_cast<uint8_t>(levels);
            levels = 0;
        } else {
            levels -= entry->level;
            _modifiers.erase(entry);
        }
        ModifiersChanged();
        Notify(kItemModifierRemoved, reinterpret_cast<intptr_t>(&record), static_cast<intptr_t>(GetHandle()));
    }
    // The robot is marked even when nothing was removed.
    if (Robot* robot = GetContainingRobot())
        robot->MarkForRecompute();
    return removed;
}

bool Item::CanMergeWith(const Item& other) const
{
    // Items merge only when their prototype, durability, binding and number of modifiers all
    // match.
    if (GetPrototype() != other.GetPrototype() || GetDurability() != other.GetDurability() ||
        _modifiers.size() != other._modifiers.size() || _binding != other._binding)
        return false;
    const ItemPrototype* prototype = GetItemPrototype();
    const int32_t kind = prototype ? prototype->GetItemKind() : 0;
    // Weapons and ammunition must also hold the same loaded count.
    if ((kind == ItemPrototype::kWeapon || kind == ItemPrototype::kAmmunition) && _magazine != other._magazine)
        return false;
    // Kind kKind23, and teleports whose prototype word 2 is 2, never merge, even with an identical
    // item.
    if (kind == ItemPrototype::kKind23 || (kind == ItemPrototype::kTeleport && prototype->GetWord(2) == 2))
        return false;
    // Modifier lists are compared element by element in order, so the same modifiers listed in
    // another order do not merge.
    return _modifiers == other._modifiers;
}

int32_t Item::ConsumeOne()
{
    // Only weapons and ammunition have rounds; other kinds return 0. An empty magazine stays at 0,
    // and the return value is the count left after the shot.
    const int32_t kind = GetItemKind();
    if (kind != ItemPrototype::kWeapon && kind != ItemPrototype::kAmmunition)
        return 0;
    if (_magazine != 0)
        --_magazine;
    return _magazine;
}

bool Item::ReadFromStream(netkit::BitStream& stream)
{
    // After the base record come: the destructed bit, the bound bit with a compressed binding, the
    // compressed stack, the magazine (only for weapons and ammunition), an 8-bit modifier count
    // and, for each modifier, a compressed id and a 4-bit level. A short read returns false, with
    // the fields read so far already applied.
    if (!Active::ReadFromStream(stream))
        return false;
    bool destructed = false;
    bool bound = false;
    if (!stream.Read(destructed))
        return false;
    // A false bit leaves the destructed flag as it was; this method only ever sets it.
    if (destructed)
        SetFlags(GetFlags() | kFlagDestructed);
    if (!stream.Read(bound))
        return false;
    if (bound) {
        uint32_t binding = 0;
        if (!stream.ReadCompressed(binding))
            return false;
        _binding = static_cast<int32_t>(binding);
    }
    uint32_t stack = 0;
    if (!stream.ReadCompressed(stack))
        return false;
    // The stack goes through SetParam without notification, so a stack of 0 in the stream becomes
    // 1.
    SetParam(kParamStack, stack, false);
    // The kind depends on the prototype, so whether a magazine field follows depends on the
    // prototype being known at this point.
    const int32_t kind = GetItemKind();
    if (kind == ItemPrototype::kWeapon || kind == ItemPrototype::kAmmunition) {
        if (!stream.ReadCompressed(_magazine))
            return false;
    }
    uint8_t count = 0;
    if (!stream.ReadBits(&count, 8))
        return false;
    // Modifiers are collected separately and swapped in only after all of them are read, so a
    // failed read keeps the old list. Duplicate ids in the stream stay as separate entries.
    std::vector<ItemModifier> modifiers;
    modifiers.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        ItemModifier modifier;
        uint8_t level = 0;
        if (!stream.ReadCompressed(modifier.id) || !stream.ReadBits(&level, 4))
            return false;
        modifier.level = level;
        modifiers.push_back(modifier);
    }
    _modifiers = std::move(modifiers);
    // The cache is invalidated without notifying anyone or marking a robot.
    ModifiersChanged();
    return true;
}

void Item::CopyTo(Entity& other) const
{
    Active::CopyTo(other);
    // Only an item target receives the magazine, stack and modifiers. The target's bonus cache is
    // then invalidated because its list changed.
    if (!other.IsItem())
        return;
    auto& target = static_cast<Item&>(other);
    target._magazine = _magazine;
    target._stack = _stack;
    target._modifiers = _modifiers;
    target.ModifiersChanged();
}

double ComputeItemsRepairPrice(const std::vector<uint32_t>& handles, EntityWorld* world)
{
    double price = 0.0;
    for (uint32_t handle : handles) {
        Entity* entity = ResolveEntityHandle(handle, world);
        // Missing handles, non-items and released items add nothing.
        if (!entity || !entity->IsItem() || entity->IsReleased())
            continue;
        const auto* item = static_cast<const Item*>(entity);
        const int32_t kind = item->GetItemKind();
        // Kind kKind18, skill books, destroyed items and items with zero maximum durability cost
        // nothing to repair.
        if (kind == ItemPrototype::kKind18 || kind == ItemPrototype::kSkillBook || item->IsDestructed())
            continue;
        const double maximum = item->ApplyModifiers(Active::kModMaxDurability, 0.0, 0);
        if (maximum == 0.0)
            continue;
        const double cost = item->ApplyModifiers(kCost, 0.0, 1);
        // The price is the missing share of durability times the stack times a quarter of the
        // cost, doubled. For example, cost 200, stack 1 and durability 30 of 60 give 0.5 × 50 × 2
        // = 50.
        price += (1.0 - item->GetDurability() / maximum) * (item->GetStackAmount() * cost * 0.25) * 2.0;
    }
    return price;
}

namespace {

// The description's colour table (ARGB shown as R G B).
constexpr uint8_t kColours[][3] = {
    {255, 0, 0},   {0, 255, 0},     {128, 153, 255}, {255, 255, 0},   {255, 255, 255}, {255, 0, 255},
    {100, 250, 100}, {255, 150, 150}, {250, 250, 100}, {50, 200, 255}, {220, 220, 220}, {128, 128, 128},
};
// These names index the rows of kColours, so the enum and the table must keep the same order and
// count.
enum Colour { kRed, kGreen, kBonus, kYellow, kWhite, kMagenta, kGood, kBad, kPrice, kValue, kKey, kGrey };

struct ModifierLine {
    const char* key;
    int32_t parameter;
};

// Modifier lines appear in this order. Each pairs a localisation key with the parameter whose
// bonus text fills the line.
constexpr ModifierLine kModifierLines[] = {
    {"tooltip_mod_robot_health", 28},          {"tooltip_mod_robot_energy", 27},
    {"tooltip_mod_robot_armour", 21},          {"tooltip_mod_robot_shield", 22},
    {"tooltip_mod_robot_power", 26},           {"tooltip_mod_robot_weapon_fire", 15},
    {"tooltip_mod_robot_weapon_energy", 16},   {"tooltip_mod_robot_weapon_rockets", 17},
    {"tooltip_mod_robot_weapon_long_range", 18}, {"tooltip_mod_robot_speed", 2},
    {"tooltip_mod_robot_capacity", 23},        {"tooltip_mod_robot_repair", 29},
    {"tooltip_mod_robot_extract", 30},         {"tooltip_mod_skill_precision", 3},
    {"tooltip_mod_skill_extraction", 4},       {"tooltip_mod_skill_trade", 5},
    {"tooltip_mod_skill_engineering", 6},      {"tooltip_mod_skill_weapon_fire", 7},
    {"tooltip_mod_skill_weapon_energy", 8},    {"tooltip_mod_skill_weapon_rockets", 9},
    {"tooltip_mod_skill_weapon_long_range", 10}, {"tooltip_mod_skill_shield", 12},
    {"tooltip_mod_skill_armour", 11},          {"tooltip_mod_skill_hold", 13},
    {"tooltip_mod_skill_energy", 14},
};

// Writes the description's lines into a text. Localised texts and names go
// in as ready text; only the fixed formats here format numbers.
class DescriptionWriter {
public:
    // The writer holds references only, so the item and the text must outlive it, as they do
    // inside Describe.
    DescriptionWriter(const Item& item, DescriptionText& text)
        : _item(item)
        , _text(text)
    {
    }

    void Colour(int index) { _text.AppendColor(ColourOf(index)); }

    // Colour 10 and the localised key, the line's colour and the value
    // text, the bonus in brackets when there is one, white, new line.
    template <typename... Arguments>
    void Line(const char* key, int colour, int32_t bonusParameter, int bonusColour, const char* format,
              const Arguments&... arguments)
    {
        Colour(kKey);
        _text.AppendReadyText(Localised(key));
        Colour(colour);
        // Formatted twice: " +%d%%%%" shows one percent sign.
        _text.AppendReadyText(FormatChecked(format, arguments...));
        // A negative parameter, or one with no bonus text, leaves out the bracketed part.
        if (bonusParameter >= 0) {
            std::string bonus;
            _item.AppendBonusText(bonus, bonusParameter);
            if (!bonus.empty()) {
                Colour(bonusColour);
                _text.AppendReadyText("  (");
                _text.AppendReadyText(bonus);
                _text.AppendReadyText(")");
            }
        }
        EndLine();
    }

    void EndLine()
    {
        // Resetting to white stops the next line from inheriting this line's colour.
        Colour(kWhite);
        _text.AppendNewLine();
    }

    std::string Localised(const char* key) const { return _text.Localized(key); }

private:
    static engine::Color4F ColourOf(int index)
    {
        // The index must lie within the table's rows. Each byte is scaled to 0..1, with full
        // opacity.
        const uint8_t* rgb = kColours[index];
        return engine::Color4F(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    }

    const Item& _item;
    DescriptionText& _text;
};

const char* ImpactKey(int32_t weaponType)
{
    // Repair weapons use the repair label for their impact line; every other type shows impact
    // damage.
    return weaponType == ItemPrototype::kRepair ? "game_item_weapon_repair" : "game_item_weapon_impact_damage";
}

const char* BulletsKey(int32_t weaponType)
{
    // Both grenade types share one label, as do both missile types; unlisted types get the plain
    // bullets label.
    switch (weaponType) {
    case ItemPrototype::kPlasma: return "game_item_bullets_plasma";
    case ItemPrototype::kGrenade:
    case ItemPrototype::kGrenade2: return "game_item_bullets_grenade";
    case ItemPrototype::kRepair: return "game_item_bullets_repair";
    case ItemPrototype::kMissile:
    case ItemPrototype::kMissile2: return "game_item_bullets_missile";
    case ItemPrototype::kEngineering: return "game_item_bullets_eng";
    default: return "game_item_bullets";
    }
}

// Whether the last line of the markup holds nothing but colour escapes.
bool EndsWithEmptyLine(const DescriptionText& text)
{
    const std::string& source = text.GetSourceText();
    // The markup writes a line break as a backslash followed by n, two characters, hence the +2 to
    // step past it.
    const size_t lineBreak = source.rfind("\\n");
    std::string_view last = lineBreak == std::string::npos ? std::string_view(source)
                                                           : std::string_view(source).substr(lineBreak + 2);
    // Leading colour escapes, a backslash and c followed by text in angle brackets, are stripped.
    // An escape with no closing bracket counts as content.
    while (last.starts_with("\\c<")) {
        const size_t end = last.find('>');
        if (end == std::string_view::npos)
            return false;
        last.remove_prefix(end + 1);
    }
    return last.empty();
}

int Whole(double value)
{
    return Entity::ParamToInt(value);
}

} // namespace

void Item::AppendBonusText(std::string& text, int32_t parameter) const
{
    // Reuses the cached merged list, so repeated tooltip lines do not rebuild it.
    AppendBonusTexts(MergedBonuses(), parameter, text);
}

void Item::Describe(DescriptionText& text, bool singlePiece) const
{
    const ItemPrototype* prototype = GetItemPrototype();
    // An item without an item prototype writes nothing at all.
    if (!prototype)
        return;
    DescriptionWriter out(*this, text);
    const int32_t kind = prototype->GetItemKind();
    // Every value shown is read with full bonuses and a zero caller value.
    const auto modified = [&](int parameter) { return ApplyModifiers(parameter, 0.0, 1); };
    // A stack shows per-piece and total values; singlePiece forces the single form even for a
    // stack.
    const bool stacked = _stack > 1 && !singlePiece;

    text.AppendReadyText(prototype->GetName());
    text.AppendNewLine();
    text.AppendNewLine();

    switch (kind) {
    case ItemPrototype::kWeapon: {
        const int32_t type = prototype->GetWeaponType();
        // The impact and energy lines appear only when their maximum is nonzero, while the range
        // line always appears.
        if (modified(kImpactMax) != 0.0)
            out.Line(ImpactKey(type), kBad, kImpactMax, kBonus, " %d-%d", Whole(modified(kImpactMin)),
                     Whole(modified(kImpactMax)));
        if (modified(kEnergyMax) != 0.0)
            out.Line("game_item_weapon_energy_damage", kBad, kEnergyMax, kBonus, " %d-%d",
                     Whole(modified(kEnergyMin)), Whole(modified(kEnergyMax)));
        out.Line("game_item_weapon_range", kGood, kRangeMax, kBonus, " %d-%d", Whole(modified(kRangeMin)),
                 Whole(modified(kRangeMax)));
        // The damage area comes straight from prototype word 7, with no bonuses.
        out.Line("game_item_weapon_damage_area", kGood, -1, kBonus, " %d", Whole(prototype->GetWordFloat(7)));
        // After the cost line, the fire time is shown as shots per minute, 60000 divided by it: a
        // fire time of 1500 shows 40.
        out.Line("game_item_weapon_cost", kPrice, 43, kBonus, " %d", Whole(modified(43)));
        // Without a fire time there are no shots per minute to show.
        if (const double fireTime = modified(44); fireTime != 0.0)
            out.Line("game_item_weapon_firetime", kPrice, 44, kBonus, " %d", Whole(60000.0 / fireTime));
        break;
    }
    case ItemPrototype::kAccumulator:
        out.Line("game_item_energy_accumulator_capacity", kValue, 51, kBonus, " %d", Whole(modified(51)));
        break;
    case ItemPrototype::kGenerator:
        out.Line("game_item_energy_generator_capacity", kValue, 50, kBonus, " %d", Whole(modified(50)));
        break;
    case ItemPrototype::kShield:
        out.Line("game_item_defence_shield_forcefield", kValue, 47, kBonus, " %d", Whole(modified(47)));
        break;
    case ItemPrototype::kCargoModule:
        out.Line("game_item_special_cargo_amount", kValue, 48, kBonus, " %d", Whole(modified(48)));
        break;
    case ItemPrototype::kArmour:
        out.Line("game_item_special_armour_armour", kValue, 46, kBonus, " %d", Whole(modified(46)));
        break;
    case ItemPrototype::kRepairModule:
        out.Line("game_item_defence_repair_hp", kValue, -1, kBonus, " %d", Whole(modified(52)));
        break;
    case ItemPrototype::kMining:
        out.Line("game_item_special_mining_amount", kValue, -1, kBonus, " %d", Whole(modified(53)));
        break;
    case ItemPrototype::kRepairKit:
        out.Line("game_item_used_repair_hp", kValue, -1, kBonus, " %d", Whole(modified(39)));
        break;
    case ItemPrototype::kEnergyCell:
        out.Line("game_item_used_energy_energy", kValue, -1, kBonus, " %d", Whole(modified(40)));
        break;
    case ItemPrototype::kObjectSetter:
        out.Line("game_item_used_set_object_energy", kValue, -1, kBonus, " %d", Whole(modified(45)));
        break;
    case ItemPrototype::kEngine:
        // The velocity keeps one decimal and is followed by a caret.
        out.Line("game_item_special_engine_velocity", kValue, -1, kBonus, " %.1f^", modified(54));
        break;
    // Kind 13 shows its stack size as the amount.
    case 13:
        out.Line("game_item_cargo_amount", kValue, -1, kBonus, " %d", Whole(_stack));
        break;
    case ItemPrototype::kTeleport:
        out.Line("game_item_used_teleport_energy", kValue, -1, kBonus, " %d", Whole(modified(41)));
        // The teleport time is divided by 1000 before it is shown.
        out.Line("game_item_used_teleport_time", kValue, -1, kBonus, " %d", Whole(modified(42) / 1000.0));
        break;
    case ItemPrototype::kSkillBook:
        // The skill book's level is prototype word 2, shown without bonuses.
        out.Line("game_item_heroskill_engineering_level", kValue, -1, kBonus, " %d", prototype->GetWord(2));
        break;
    case ItemPrototype::kAmmunition: {
        const int32_t type = prototype->GetWeaponType();
        // Ammunition stores its boosts as fractions, so 0.25 shows as +25%. A zero boost shows no
        // line.
        if (const float impact = prototype->GetWordFloat(2); impact != 0.0f)
            out.Line(ImpactKey(type), kBonus, -1, kBonus, " +%d%%%%", Whole(impact * 100.0));
        if (const float energy = prototype->GetWordFloat(3); energy != 0.0f)
            out.Line("game_item_weapon_energy_damage", kBonus, -1, kBonus, " +%d%%%%", Whole(energy * 100.0));
        break;
    }
    default:
        break;
    }

    // The hero level requirement shows only when it is above 1.
    if (prototype->GetMinHeroLevel() > 1)
        out.Line("game_item_hero_level", kBad, -1, kBonus, " %d", static_cast<int>(prototype->GetMinHeroLevel()));

    if (const double weight = modified(kWeight); weight != 0.0) {
        // For 4 pieces weighing 20 in all, the line reads 5/20.
        if (stacked)
            out.Line("game_item_weight", kPrice, kWeight, kValue, " %d/%d", Whole(weight / _stack), Whole(weight));
        else
            out.Line("game_item_weight", kPrice, kWeight, kValue, " %d", Whole(weight));
    }

    const int32_t durability = GetDurability();
    // These three kinds count as broken only below 1; all others already count as broken at 1. So
    // a weapon with durability 1 shows as broken, while a skill book with 1 shows its health line.
    const bool brokenBelowOne = kind == ItemPrototype::kObjectSetter || kind == ItemPrototype::kSkillBook ||
                                kind == ItemPrototype::kKind23;
    if (brokenBelowOne ? durability < 1 : durability <= 1) {
        out.Colour(kBad);
        // A destroyed item is described as destroyed; any other broken item as broken.
        text.AppendReadyText(out.Localised(IsDestructed() ? "game_item_destruct" : "game_item_broke"));
        out.EndLine();
    } else {
        out.Line("game_item_health", kGood, kModMaxDurability, kValue, " %d/%d", durability,
                 Whole(modified(kModMaxDurability)));
    }

    // Weapons show rounds only when they have a magazine; ammunition always shows them.
    if ((kind == ItemPrototype::kWeapon && prototype->GetMagazineSize() != 0) || kind == ItemPrototype::kAmmunition)
        out.Line(BulletsKey(prototype->GetWeaponType()), kBad, -1, kBonus, " %d/%d", static_cast<int>(_magazine),
                 prototype->GetMagazineSize());

    // The price shows in a shop and in a robot that stands in one.
    Entity* container = GetPlace().InContainer() ? ResolveEntityHandle(GetPlace().container, GetWorld()) : nullptr;
    const bool inLocation = container && container->IsLocation();
    // A robot counts only when it is itself contained somewhere.
    const bool inHeldRobot = container && container->IsRobot() && static_cast<Robot*>(container)->IsContained();
    if (inLocation || inHeldRobot) {
        if (const double cost = modified(kCost); cost > 0.0) {
            double price = cost;
            if (inHeldRobot) {
                // The containing robot's own value for parameter 5 raises the price: cost 1000 at
                // 255 gives floor(250 × 1.5) = 375, and at 0 gives 250.
                const double trade = container->ApplyModifiers(5, 0.0, 1);
                price = std::floor(cost * 0.25 * (1.0 + trade / 255.0 * 0.5));
            }
            // A stack shows the per-piece price followed by the whole stack's price.
            if (stacked)
                out.Line("game_item_cost", kValue, -1, kBonus, " %.0f/%.0f", price, price * _stack);
            else
                out.Line("game_item_cost", kValue, -1, kBonus, " %.0f", price);
        }
        const EntityPrototype* place = container->GetPrototype();
        // The jet cost shows only when the container is a shop location and the value is nonzero
        // as a whole number; a robot container never shows it.
        const bool shop = inLocation && place && place->IsA(LocationPrototype::kCode) &&
                          static_cast<const LocationPrototype*>(place)->GetLocationType() == LocationPrototype::kTypeShop;
        if (const int jet = Whole(modified(kJetCost)); shop && jet != 0) {
            if (stacked)
                out.Line("game_item_cost_jet", kValue, -1, kBonus, " %d/%d", jet, Whole(static_cast<double>(jet) * _stack));
            else
                out.Line("game_item_cost_jet", kValue, -1, kBonus, " %d", jet);
        }
    }

    static const char* const kCaseKeys[] = {"robot_case_scout", "robot_case_trader", "robot_case_miner"};
    // Robot cases 1 to 3 index the three keys; any other value shows nothing.
    if (prototype->GetRobotCase() >= 1 && prototype->GetRobotCase() <= 3) {
        out.Colour(kGood);
        text.AppendReadyText(out.Localised(kCaseKeys[prototype->GetRobotCase() - 1]));
        out.EndLine();
    }

    // A blank line comes next, then one line for each modifier parameter whose bonus text is not
    // empty.
    text.AppendNewLine();
    bool anyModifier = false;
    for (const ModifierLine& line : kModifierLines) {
        std::string bonus;
        AppendBonusText(bonus, line.parameter);
        if (bonus.empty())
            continue;
        anyModifier = true;
        out.Colour(kKey);
        text.AppendReadyText(out.Localised(line.key));
        out.Colour(kBonus);
        text.AppendReadyText(bonus);
        out.EndLine();
    }
    // The text ends with its last written line: the empty line before the
    // modifiers, and every line break after the last line, go.
    (void)anyModifier;
    // ClearReplace runs before the trimming. The loop then drops trailing lines that hold only
    // colour escapes, but always keeps at least one line.
    text.ClearReplace();
    while (text.GetLineCount() > 1 && EndsWithEmptyLine(text))
        text.DeleteLine(text.GetLineCount() - 1);
}

int Item::HandleEvent(int type, intptr_t a, intptr_t b)
{
    // Both handled events need a non-null pointer in a. For a description, a nonzero b means a
    // single piece; for bonus text, b is the parameter. The base handler always runs afterwards,
    // and its result is returned.
    if (type == kEntityDescribe && a != 0)
        Describe(*reinterpret_cast<DescriptionText*>(a), b != 0);
    else if (type == kEntityBonusText && a != 0)
        AppendBonusText(*reinterpret_cast<std::string*>(a), static_cast<int32_t>(b));
    return Active::HandleEvent(type, a, b);
}
