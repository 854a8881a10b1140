/*
 * Keeps a hero's stats and stores. Parameters are read through GetParam and GetBaseParam and set
 * through SetParam and SetBaseParam. Each setter clamps or rejects its value, records a real
 * change in one of two change masks through SetTracked or SetTracked2, and passes some values on
 * to the robot the hero sits in. The item and robot stores each have a main list and one list per
 * city number, reached through GetContents, GetContentsAt and the enter and leave events.
 * ReadFromStream applies the server's values through the setters without notifying, in an order
 * that the level logic needs.
 */
#include "game/model/Hero.h"

#include "game/model/Robot.h"
#include "game/base/BitStreamStrings.h"
#include "game/model/PlayerContext.h"
#include "game/model/SubjectEvents.h"
#include "game/model/GameSettings.h"
#include "game/model/WorldContext.h"

#include "netkit/BitStream.h"

#include <algorithm>
#include <cstdint>
#include <bit>
#include <cmath>

namespace {

// The hero parameters screen, refreshed when the premium time changes.
const char* const kParamsDialog = "ParamsHero";

// Weapon-skill base parameters 64 to 0x4000 by key 0 to 8.
bool WeaponSkillKey(uint32_t parameter, uint8_t& key)
{
    // Only single-bit parameters from 64 to 0x4000 qualify, and the key is the bit's distance from
    // bit 6: 64 gives 0, 128 gives 1, 0x4000 gives 8, and 96 is rejected.
    if (parameter < Hero::kFirstWeaponSkill || parameter > Hero::kLastWeaponSkill || !std::has_single_bit(parameter))
        return false;
    key = static_cast<uint8_t>(std::countr_zero(parameter) - std::countr_zero(uint32_t{Hero::kFirstWeaponSkill}));
    return true;
}

// A value clamped to 0..maximum and truncated.
template <typename T>
T Clamped(double value, double maximum)
{
    // Negatives and NaN both fail this test and give 0.
    if (!(value > 0.0))
        return 0;
    // Clamped<uint8_t>(12.9, 255) gives 12; 300.7 gives 255.
    return static_cast<T>(std::min(std::trunc(value), maximum));
}

const GameSettings* Settings()
{
    return GetWorldGameSettings();
}

} // namespace

Hero::Hero()
{
    // Without settings the stats keep their own defaults. Free points take the low byte of server
    // value 10, and insurance takes the first server byte, held to 100.
    if (const GameSettings* settings = Settings()) {
        _stats.freePoints = static_cast<uint8_t>(settings->GetServerValue(10) & 0xFF);
        _stats.insurance = std::min<uint8_t>(settings->serverBytes[0], 100);
    }
}

size_t Hero::ByteSize() const
{
    // Each stored handle adds four bytes to the person's size.
    size_t bytes = Person::ByteSize() + (_itemStore.size() + _robotStore.size()) * sizeof(uint32_t);
    for (const auto& [number, list] : _itemStores)
        bytes += list.size() * sizeof(uint32_t);
    for (const auto& [number, list] : _robotStores)
        bytes += list.size() * sizeof(uint32_t);
    return bytes;
}

Robot* Hero::GetRobot() const
{
    const uint32_t container = GetPlace().container;
    // Container 0 or kNoContainer means that the hero sits in no robot.
    if (container == 0 || container == ItemPlace::kNoContainer)
        return nullptr;
    Entity* entity = ResolveEntityHandle(container, GetWorld());
    // A released robot counts as none, so nothing is sent to it.
    return entity && entity->IsRobot() && !entity->IsReleased() ? static_cast<Robot*>(entity) : nullptr;
}

void Hero::TellRobot(uint32_t parameter, double value, bool base)
{
    Robot* robot = GetRobot();
    if (!robot)
        return;
    if (base)
        robot->SetBaseParam(parameter, value, true);
    else
        robot->SetParam(parameter, value, true);
    // The robot's changes are flushed at once after each forwarded value.
    robot->FlushChanges();
}

uint32_t Hero::PointsPerLevel() const
{
    const GameSettings* settings = Settings();
    // The low byte of server value 6, or 5 when no settings exist.
    return settings ? static_cast<uint32_t>(settings->GetServerValue(6)) & 0xFF : 5;
}

double Hero::GetBaseParam(uint32_t parameter) const
{
    switch (parameter) {
    case kNationLevel: return _stats.nationLevel;
    case kNationExperience: return _stats.nationExperience;
    case kCounter: return _stats.counter;
    case kMark: return _stats.mark;
    default: break;
    }
    uint8_t key = 0;
    if (WeaponSkillKey(parameter, key)) {
        auto skill = _stats.attributes.weaponSkills.find(key);
        // A skill that was never set reads 0.
        return skill != _stats.attributes.weaponSkills.end() ? skill->second : 0.0;
    }
    return 0.0;
}

double Hero::GetParam(uint32_t parameter) const
{
    const HeroAttributes& attributes = _stats.attributes;
    switch (parameter) {
    case kLevel: return _stats.level;
    case kExperience: return _stats.experience;
    case kNextLevelExperience: return _stats.nextLevelExperience;
    case kFreePoints: return _stats.freePoints;
    case kCrime: return _stats.crime;
    case kMoney: return _stats.money;
    case kSecondMoney: return _stats.secondMoney;
    case kPrecision: return attributes.precision;
    case kExtraction: return attributes.extraction;
    case kTrade: return attributes.trade;
    case kEngineering: return attributes.engineering;
    case kWeapon: return attributes.weapon;
    case kShield: return attributes.shield;
    case kArmour: return attributes.armour;
    case kHold: return attributes.hold;
    case kEnergy: return attributes.energy;
    case kInsurance: return _stats.insurance;
    default: return Person::GetParam(parameter);
    }
}

void Hero::SetParam(uint32_t parameter, double value, bool notify)
{
    // The experience of the table's last entry: experience that reaches it is ignored, and so is a
    // threshold above it.
    const double top = HeroLevelThreshold(kLevelTableSize - 1);
    HeroAttributes& attributes = _stats.attributes;
    switch (parameter) {
    case kLevel:
        if (SetTracked(_stats.level, Clamped<uint8_t>(value, HeroStats::kMaxLevel), kLevel, notify) && notify)
            TellRobot(Robot::kParamLevel, _stats.level, false);
        return;
    // Experience at or above top ends here, and so does a value for which SetTracked returns
    // false.
    case kExperience: {
        // At the top of the table experience no longer counts.
        if (value >= top || !SetTracked(_stats.experience, static_cast<float>(value), kExperience, notify))
            return;
        const int level = HeroLevelForExperience(value);
        // The level follows from the experience. The threshold call below passes notify true
        // whatever the caller gave, so its free-point grant runs even while the stream is read.
        SetParam(kLevel, level, notify);
        // Crossing a level always grants its points.
        if (value >= _stats.nextLevelExperience)
            SetParam(kNextLevelExperience, HeroLevelThreshold(std::min(level, kLevelTableSize - 1)), true);
        return;
    }
    case kNextLevelExperience: {
        if (value > top || static_cast<float>(value) == _stats.nextLevelExperience)
            return;
        if (notify) {
            // The old level is taken from the stored threshold, which is why the threshold is
            // stored only after the grant.
            const int oldLevel = HeroLevelForExperience(_stats.nextLevelExperience);
            const int newLevel = HeroLevelForExperience(value);
            if (newLevel > oldLevel) {
                // Points per level minus the mark: with 5 per level and mark 1, going from level 3
                // to level 5 grants 2 * 4 = 8 points; the product is taken modulo 256.
                const uint32_t perLevel = PointsPerLevel() - _stats.mark;
                const uint32_t gain = (static_cast<uint32_t>(newLevel - oldLevel) * perLevel) % 256;
                SetParam(kFreePoints, _stats.freePoints + gain, true);
            }
        }
        SetTracked(_stats.nextLevelExperience, static_cast<float>(value), kNextLevelExperience, notify);
        return;
    }
    case kFreePoints:
        // The sum from the grant is held to 255 here, so 250 plus 8 gives 255.
        SetTracked(_stats.freePoints, Clamped<uint8_t>(value, 255), kFreePoints, notify);
        return;
    case kCrime:
        // Only a change that SetTracked reports, with notify on, reaches the robot.
        if (SetTracked(_stats.crime, ParamToInt(value), kCrime, notify) && notify)
            TellRobot(Robot::kParamCrime, _stats.crime, false);
        return;
    case kMoney: {
        // Taken as unsigned: a negative sum is beyond the limit too.
        const double whole = std::trunc(value);
        // Out-of-range sums are ignored, not clamped: -1 and NaN fail the first test, and anything
        // above kMaxMoney fails the second.
        if (!(whole >= 0.0) || whole > kMaxMoney)
            return;
        SetTracked(_stats.money, static_cast<int32_t>(whole), kMoney, notify);
        return;
    }
    case kSecondMoney: {
        const double whole = std::trunc(value);
        if (!(whole >= 0.0) || whole > kMaxSecondMoney)
            return;
        SetTracked(_stats.secondMoney, static_cast<int32_t>(whole), kSecondMoney, notify);
        return;
    }
    case kPrecision: SetTracked(attributes.precision, Clamped<uint8_t>(value, 255), kPrecision, notify); return;
    case kExtraction: SetTracked(attributes.extraction, Clamped<uint8_t>(value, 255), kExtraction, notify); return;
    case kTrade: SetTracked(attributes.trade, Clamped<uint8_t>(value, 255), kTrade, notify); return;
    case kEngineering: SetTracked(attributes.engineering, Clamped<uint8_t>(value, 255), kEngineering, notify); return;
    case kWeapon: SetTracked(attributes.weapon, Clamped<uint8_t>(value, 255), kWeapon, notify); return;
    // The four 16-bit attributes are capped by attributes.Cap() instead of a fixed 255.
    case kShield: SetTracked(attributes.shield, Clamped<uint16_t>(value, attributes.Cap()), kShield, notify); return;
    case kArmour: SetTracked(attributes.armour, Clamped<uint16_t>(value, attributes.Cap()), kArmour, notify); return;
    case kHold: SetTracked(attributes.hold, Clamped<uint16_t>(value, attributes.Cap()), kHold, notify); return;
    case kEnergy: SetTracked(attributes.energy, Clamped<uint16_t>(value, attributes.Cap()), kEnergy, notify); return;
    case kInsurance: SetTracked(_stats.insurance, Clamped<uint8_t>(value, 100), kInsurance, notify); return;
    case kParamNation: {
        // The value is compared before and after Person's setter, and only a real change with
        // notify on sets the change bit and reaches the robot.
        const double before = GetParam(kParamNation);
        Person::SetParam(parameter, value, notify);
        if (notify && GetParam(kParamNation) != before) {
            AddChangeBits(kParamNation);
            TellRobot(kParamNation, GetParam(kParamNation), false);
        }
        return;
    }
    default:
        Person::SetParam(parameter, value, notify);
        return;
    }
}

void Hero::SetBaseParam(uint32_t parameter, double value, bool notify)
{
    const double top = HeroLevelThreshold(kLevelTableSize - 1);
    switch (parameter) {
    case kNationLevel:
        // Base parameters go through SetTracked2 and its second change mask, which FlushChanges
        // also checks.
        SetTracked2(_stats.nationLevel, Clamped<uint8_t>(value, HeroStats::kMaxLevel), kNationLevel, notify);
        return;
    case kNationExperience:
        // Its limit is the second-to-last threshold, one entry below the limit that experience
        // has.
        if (value > HeroLevelThreshold(kLevelTableSize - 2) ||
            !SetTracked2(_stats.nationExperience, static_cast<float>(value), kNationExperience, notify))
            return;
        SetBaseParam(kNationLevel, HeroLevelForExperience(value), notify);
        return;
    case kCounter:
        // 5e9 gives 4294967295.
        SetTracked2(_stats.counter, Clamped<uint32_t>(value, 4294967295.0), kCounter, notify);
        return;
    case kMark:
        // The mark is only 0 or 1: 3 gives 1, and 0.5 gives 0.
        if (SetTracked2(_stats.mark, Clamped<uint8_t>(value, 1), kMark, notify) && notify)
            TellRobot(Robot::kBaseParamMark, _stats.mark, true);
        return;
    default:
        break;
    }
    uint8_t key = 0;
    // Skills above the top threshold are ignored; a new key gets its map entry through operator[]
    // before the value is tracked.
    if (!WeaponSkillKey(parameter, key) || value > top)
        return;
    float& skill = _stats.attributes.weaponSkills[key];
    SetTracked2(skill, static_cast<float>(value), parameter, notify);
}

void Hero::FlushChanges()
{
    // A pending change in either mask makes the robot recompute before the base flush.
    if (GetChangeMask() != 0 || GetChangeMask2() != 0) {
        if (Robot* robot = GetRobot())
            robot->MarkForRecompute();
    }
    Entity::FlushChanges();
}

void Hero::AddPremiumMinutes(int32_t minutes)
{
    // Removing minutes when none are left does nothing, and the dialog is not refreshed.
    if (minutes < 0 && _premiumMinutes == 0)
        return;
    // Taking more than is left ends at 0 instead of wrapping round.
    const int64_t sum = static_cast<int64_t>(_premiumMinutes) + minutes;
    // 10 minutes minus 30 gives 0, and the sum cannot pass UINT32_MAX either.
    _premiumMinutes = static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, UINT32_MAX));
    RefreshDialogIfOpen(kParamsDialog);
}

bool Hero::ReadFromStream(netkit::BitStream& stream)
{
    if (!Active::ReadFromStream(stream))
        return false;
    float experience = 0.0f;
    float next = 0.0f;
    float nationExperience = 0.0f;
    uint32_t crime = 0;
    uint32_t money = 0;
    uint32_t secondMoney = 0;
    uint8_t points = 0;
    uint8_t insurance = 0;
    uint32_t counter = 0;
    uint8_t mark = 0;
    // Every header field is read into locals before any is applied, so a stream cut here leaves
    // the stats untouched.
    if (!stream.Read(experience) || !stream.Read(next) || !stream.Read(nationExperience) ||
        !stream.ReadCompressed(crime) || !stream.ReadCompressed(money) || !stream.ReadCompressed(secondMoney) ||
        !stream.ReadBits(&points, 8) || !stream.ReadBits(&insurance, 8) || !stream.Read(counter) ||
        !stream.ReadCompressed(mark))
        return false;
    // The threshold is set before the experience, so experience below the server's threshold does
    // not look like a crossed level and grants no points.
    SetParam(kNextLevelExperience, next, false);
    SetParam(kExperience, experience, false);
    SetBaseParam(kNationExperience, nationExperience, false);
    SetParam(kFreePoints, points, false);
    // Crime and both moneys arrive unsigned and are reinterpreted as int32_t; kMoney then rejects
    // a negative result.
    SetParam(kCrime, static_cast<int32_t>(crime), false);
    SetParam(kMoney, static_cast<int32_t>(money), false);
    SetParam(kInsurance, insurance, false);
    SetParam(kSecondMoney, static_cast<int32_t>(secondMoney), false);
    SetBaseParam(kCounter, counter, false);
    SetBaseParam(kMark, mark, false);

    HeroAttributes& attributes = _stats.attributes;
    uint16_t shield = 0;
    uint16_t armour = 0;
    uint16_t hold = 0;
    uint16_t energy = 0;
    uint8_t count = 0;
    // These five go straight into the attributes, past SetParam and its caps, so a cut stream can
    // leave some of them changed; the four 16-bit values are assigned only after all the reads
    // succeed.
    if (!stream.ReadCompressed(attributes.precision) || !stream.ReadCompressed(attributes.extraction) ||
        !stream.ReadCompressed(attributes.trade) || !stream.ReadCompressed(attributes.engineering) ||
        !stream.ReadCompressed(attributes.weapon) || !stream.ReadCompressed(shield) ||
        !stream.ReadCompressed(armour) || !stream.ReadCompressed(hold) || !stream.ReadCompressed(energy) ||
        !stream.ReadCompressed(count))
        return false;
    attributes.shield = shield;
    attributes.armour = armour;
    attributes.hold = hold;
    attributes.energy = energy;
    // Skills in the message are added or overwritten; keys that it does not list keep their
    // values.
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t key = 0;
        float skill = 0.0f;
        if (!stream.ReadCompressed(key) || !stream.Read(skill))
            return false;
        attributes.weaponSkills[key] = skill;
    }
    // The premium minutes are set here without refreshing the parameters dialog.
    return stream.Read(_flag) && stream.ReadCompressed(_premiumMinutes);
}

void Hero::CopyTo(Entity& other) const
{
    Person::CopyTo(other);
    if (!other.IsA(kCode))
        return;
    auto& target = static_cast<Hero&>(other);
    // Only a hero target receives the stats and store lists; the flag and the premium minutes are
    // not copied.
    target._stats = _stats;
    target._itemStore = _itemStore;
    target._itemStores = _itemStores;
    target._robotStore = _robotStore;
    target._robotStores = _robotStores;
}

std::vector<uint32_t>* Hero::GetContents(int32_t placeKind, int32_t subList)
{
    switch (placeKind) {
    case kPlaceItemStore:
    case kPlaceRobotStore: {
        // List 0 is the main store.
        if (subList == 0)
            return placeKind == kPlaceItemStore ? &_itemStore : &_robotStore;
        auto& stores = placeKind == kPlaceItemStore ? _itemStores : _robotStores;
        auto found = stores.find(subList);
        if (found != stores.end())
            return &found->second;
        // An unknown city number yields the shared scratch list, emptied, and creates no entry;
        // GetContentsAt is the call that creates one.
        _allStored.clear();
        return &_allStored;
    }
    case kPlaceAllItemStores:
    case kPlaceAllRobotStores: {
        // The scratch list is rebuilt on every call, so a pointer from an earlier call sees the
        // new contents.
        _allStored.clear();
        const auto& stores = placeKind == kPlaceAllItemStores ? _itemStores : _robotStores;
        for (const auto& [number, list] : stores) {
            for (uint32_t handle : list) {
                // Handle 0 entries are left out of the combined list.
                if (handle != 0)
                    _allStored.push_back(handle);
            }
        }
        return &_allStored;
    }
    default:
        return Person::GetContents(placeKind, subList);
    }
}

std::vector<uint32_t>* Hero::GetContentsAt(int32_t placeKind, int32_t subList)
{
    // A numbered store is a city's own, keyed by the city's server id (any
    // value): a map entry, not an index, so no bound applies.
    if ((placeKind == kPlaceItemStore || placeKind == kPlaceRobotStore) && subList != 0)
        return &(placeKind == kPlaceItemStore ? _itemStores : _robotStores)[subList];
    return GetContents(placeKind, subList);
}

int Hero::HandleEvent(int type, intptr_t a, intptr_t b)
{
    // The leaving entity's current place decides whether a store handles it.
    if (type == kEntityLeaveContents) {
        Entity* entity = reinterpret_cast<Entity*>(a);
        if (entity && entity->IsA(Kind::kActive)) {
            const int32_t kind = static_cast<Active*>(entity)->GetPlace().kind;
            if (kind == kPlaceItemStore || kind == kPlaceRobotStore)
                return TakeOutOfStore(entity);
        }
    } else if (type == kEntityEnterContents) {
        auto* place = reinterpret_cast<ItemPlace*>(a);
        // For entering, a is the destination place and b is the entity.
        if (place && (place->kind == kPlaceItemStore || place->kind == kPlaceRobotStore))
            return PutInStore(*place, reinterpret_cast<Entity*>(b));
    }
    // A hero runs none of a person's own handling.
    return Active::HandleEvent(type, a, b);
}

int Hero::TakeOutOfStore(Entity* entity)
{
    const ItemPlace& place = static_cast<Active*>(entity)->GetPlace();
    // The place's extra value names the city list, 0 for the main store.
    return TakeOutOf(GetContents(place.kind, place.extra), entity);
}

int Hero::PutInStore(ItemPlace& place, Entity* entity)
{
    // Lists are looked up through GetContentsAt, so putting an entity into a new city's store
    // creates that store's list.
    return PutInto(place, entity, [this](const ItemPlace& at) { return GetContentsAt(at.kind, at.extra); });
}
