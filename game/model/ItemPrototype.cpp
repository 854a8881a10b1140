/*
 * Loads item prototypes from the prototype file and makes items from them. ReadFromFile reads the
 * fixed fields, then the per-kind body as ItemBodyLayout lists it, filling the word array and the
 * list of per-kind bytes. It then turns those bytes into per-slot maximum upgrade levels and reads
 * the fixed modifier ids. The accessors read words either as integers or, by bit pattern, as
 * floats. ApplyTo gives a new item its cooldown and magazine from those words.
 */
#include "game/model/ItemPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Item.h"
#include "game/model/ModelTick.h"

#include <bit>
#include <algorithm>

ItemPrototype::ItemPrototype()
{
    // Words 18 and 19 start as -1.0; only kind 1's layout (F18 F19) reads over them, so every
    // other kind keeps -1.0.
    SetWordFloat(18, -1.0f);
    SetWordFloat(19, -1.0f);
}

bool ItemPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    ReadField(file, _itemKind);
    ReadField(file, _slotCategory);
    ReadField(file, _firstByte);
    ReadField(file, _weight);
    ReadField(file, _secondByte);
    ReadField(file, _recipe);
    ReadField(file, _requirementsGroup);
    ReadField(file, _cost);
    ReadField(file, _jetCost);
    ReadField(file, _robotCase);
    ReadField(file, _minHeroLevel);
    ReadKindBody(file);
    // This has to follow ReadKindBody, because it reads the per-kind bytes that ReadKindBody just
    // collected.
    TakeMaxLevelsFromKindBytes();
    uint32_t count = 0;
    ReadField(file, count);
    count = BoundCount(count, file, 4);
    _modifiers.clear();
    _modifiers.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        // A file that ends early keeps the ids read so far, and the prototype still counts as
        // read.
        if (!ReadField(file, id))
            break;
        _modifiers.push_back(id);
    }
    return true;
}

void ItemPrototype::ReadKindBody(FileBuffer& file)
{
    const char* cursor = ItemBodyLayout::ForKind(_itemKind);
    ItemBodyLayout::Field field;
    while (ItemBodyLayout::NextField(cursor, field)) {
        // 'B' and 'b' both take one byte: a 'B' byte is zero-extended into its word (kind 22's B4
        // fills word 4), while a 'b' byte goes to the per-kind list.
        if (field.Width() == 1) {
            uint8_t value = 0;
            if (!ReadField(file, value))
                return;
            if (field.type == 'b')
                _kindBytes.push_back(value);
            else
                _words[field.index] = value;
        } else if (!ReadField(file, _words[field.index])) {
            // A failed read ends the body, and the words not reached keep their earlier values.
            return;
        }
    }
}

std::unique_ptr<Entity> ItemPrototype::CreateInstance() const
{
    return std::make_unique<Item>();
}

void ItemPrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    ActivePrototype::ApplyTo(instance, argument);
    // A non-item instance gets only the active part.
    if (!instance.IsItem())
        return;
    auto& item = static_cast<Item&>(instance);
    // GetFireTime is 0 for non-weapons, so their cooldown is 0.
    item.SetCooldown(FireTimeTicks(GetFireTime()));
    if (_itemKind == kWeapon || _itemKind == kAmmunition)
        item.SetMagazineCount(static_cast<uint16_t>(GetMagazineSize()));
}

int32_t ItemPrototype::GetWord(int index) const
{
    return index >= 0 && index < ItemBodyLayout::kWords ? static_cast<int32_t>(_words[index]) : 0;
}

uint8_t ItemPrototype::GetMaxUpgradeLevel(int32_t slot) const
{
    return slot >= 0 && slot < kUpgradeSlots ? _maxLevels[static_cast<size_t>(slot)] : 0;
}

void ItemPrototype::SetMaxUpgradeLevel(int32_t slot, uint8_t level)
{
    if (slot >= 0 && slot < kUpgradeSlots)
        _maxLevels[static_cast<size_t>(slot)] = level;
}

void ItemPrototype::TakeMaxLevelsFromKindBytes()
{
    // Cleared first, so that kinds without upgrade bytes report 0 for every slot.
    _maxLevels.fill(0);
    // The first slot of the kind's bytes.
    int32_t first = -1;
    switch (_itemKind) {
    case kWeapon: first = 0; break;
    case kArmour: first = 5; break;
    case kShield: first = 6; break;
    case kCargoModule: first = 7; break;
    case kKind6: first = 8; break;
    case kGenerator: first = 9; break;
    case kAccumulator: first = 10; break;
    case kEngine: first = 11; break;
    case kKind18: first = 13; break;
    default: return;
    }
    // Byte i goes to slot first + i, and bytes past slot 17 are dropped. A weapon's five bytes
    // fill slots 0-4, armour's single byte fills slot 5, and kind 18's five bytes fill slots
    // 13-17.
    for (size_t i = 0; i < _kindBytes.size() && first + static_cast<int32_t>(i) < kUpgradeSlots; ++i)
        _maxLevels[static_cast<size_t>(first) + i] = _kindBytes[i];
}

float ItemPrototype::GetWordFloat(int index) const
{
    // bit_cast reuses the stored bits as they are, so a word written by SetWordFloat comes back
    // unchanged.
    return index >= 0 && index < ItemBodyLayout::kWords ? std::bit_cast<float>(_words[index]) : 0.0f;
}

void ItemPrototype::SetWord(int index, int32_t value)
{
    if (index >= 0 && index < ItemBodyLayout::kWords)
        _words[index] = static_cast<uint32_t>(value);
}

void ItemPrototype::SetWordFloat(int index, float value)
{
    if (index >= 0 && index < ItemBodyLayout::kWords)
        _words[index] = std::bit_cast<uint32_t>(value);
}

int32_t ItemPrototype::GetWeaponType() const
{
    if (_itemKind == kWeapon)
        return GetWord(8);
    if (_itemKind == kAmmunition)
        return GetWord(0);
    return 0;
}

bool ItemPrototype::FiresAsRocket(int32_t weaponType)
{
    return weaponType == kGrenade || weaponType == kRepair || weaponType == kGrenade2;
}

int32_t ItemPrototype::GetMagazineSize() const
{
    if (_itemKind == kWeapon)
        return GetWord(11);
    if (_itemKind == kAmmunition)
        return GetWord(1);
    return 0;
}

uint16_t ItemPrototype::FireTimeTicks(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    if (milliseconds < kTickMilliseconds)
        return 1;
    // Whole ticks, rounded down and capped at 65535, so a fire time of two and a half ticks gives
    // 2.
    return static_cast<uint16_t>(std::min(milliseconds / kTickMilliseconds, 0xFFFF));
}
