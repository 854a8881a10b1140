/*
 * Models a robot: two handle arrays of 23 item slots each, the hero among its contents, timed
 * states such as teleportation and extraction, smoke attachments, and a table of derived
 * parameters. World and network events arrive through HandleEvent and ReadFromStream. Content
 * changes and flushed changes set _recompute, and GetParamTable and ApplyModifiers rebuild the
 * table through Recompute before they answer. The hero handle, the slot bonus list with its keys,
 * and the table are caches that const methods refresh when read. Every change of contents or slots
 * clears the hero cache.
 */
#include "game/model/Robot.h"

#include "game/base/StringIds.h"
#include "game/model/Effect.h"
#include "game/model/GroupPrototype.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ObserverEntity.h"
#include "game/model/PrototypesManager.h"
#include "game/model/PlayerContext.h"
#include "game/model/RobotOverlay.h"
#include "game/model/RobotPrototype.h"
#include "game/base/BitStreamStrings.h"
#include "game/model/ModelTick.h"
#include "game/model/SubjectEvents.h"
#include "game/model/EntityWorld.h"
#include "game/model/GameSettings.h"
#include "game/model/WorldContext.h"
#include "game/model/Zone.h"

#include "engine/base/Log.h"
#include "netkit/BitStream.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The order in which the table is computed: every parameter a row reads is
// computed before it.
constexpr int32_t kComputeOrder[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 28, 21, 22,
                                     23, 24, 2,  26, 27, 29, 30, 25, 20, 15, 16, 17, 18, 19};
// One skill point adds 1.5 % to a value: a skill of 40 gives a factor of 1 + 0.015 × 40 = 1.6.
constexpr double kSkillFactor = 0.015;
// Row 26 uses this half-size factor: a skill of 40 gives 1.3.
constexpr double kPowerFactor = 0.0075;
// Row 5 never goes above this.
constexpr int32_t kTradeCap = 500;
// Each counted defence upgrade adds 50 to the armour and shield skills before bonuses.
constexpr int32_t kDefenceUpgradeStep = 50;
// Once any upgrade counts, the upgraded skill is held at 255 or below.
constexpr double kUpgradedSkillCap = 255.0;
// The layer-grid cell flag of places where upgrades do not count.
constexpr uint32_t kCellNoUpgrades = 0x10;
// These are durability-to-maximum ratios. Below 0.3 gives heavy smoke, below 0.6 gives light
// smoke, otherwise no smoke; 40 of 100 gives 0.4, which is light.
constexpr double kHeavySmokeBelow = 0.3;
constexpr double kLightSmokeBelow = 0.6;
// Prototype flags of robots that leave grid cells alone.
constexpr uint32_t kFlagsKeepCells = 0x200000 | 0x400;
// The last slot the bonus sums of the table read, and of bonus texts.
constexpr int kLastTableSlot = 21;
// Bonus texts cover one slot more than the table: slots 0 to 22 rather than 0 to 21.
constexpr int kLastTextSlot = 22;
// The requirement prototypes that ask for hero values.
constexpr const char* kEngineeringRequirement = "Ex_HeroSkillEngineering";
constexpr const char* kMoneyRequirement = "Ex_HeroMoney1";
constexpr const char* kSecondMoneyRequirement = "Ex_HeroMoney2";

// The items of the table's slots that still work, by slot; null for none.
using TableItems = std::array<const Item*, kLastTableSlot + 1>;

// Adds up the value each working item in slots first to last gives the parameter from a start of
// zero, in the given pass. Empty entries add nothing.
double SumItems(const TableItems& items, int32_t parameter, int pass, int first, int last)
{
    double sum = 0.0;
    for (int slot = first; slot <= last; ++slot) {
        if (const Item* item = items[static_cast<size_t>(slot)])
            sum += item->ApplyModifiers(parameter, 0.0, pass);
    }
    return sum;
}

// Slots that share a nonzero number take the same category of item. A slot outside 0 to 22 gets 0,
// which matches no category.
int32_t ItemSlotCategory(int slot)
{
    static constexpr int8_t kCategories[Robot::kSlotCount] = {4, 4, 5, 5, 2, 2, 2, 2, 1, 1, 3, 3,
                                                              3, 0, 7, 7, 7, 7, 1, 1, 8, 8, 0};
    // The bounds test keeps out-of-range slots from reading past the 23 entries.
    return slot >= 0 && slot < Robot::kSlotCount ? kCategories[slot] : 0;
}

} // namespace

// Both arrays start as 23 zero handles, so slots 0 to 22 can always be indexed. Handle 0 means an
// empty slot.
Robot::Robot()
    : _slots(kSlotCount, 0)
    , _secondSlots(kSlotCount, 0)
{
}

Robot::~Robot()
{
    // A robot destroyed without its deletion event leaves no name behind.
    UnregisterRobot(*this);
}

size_t Robot::ByteSize() const
{
    // The size counts both handle arrays.
    return Person::ByteSize() + (_slots.size() + _secondSlots.size()) * sizeof(uint32_t);
}

const RobotPrototype* Robot::GetRobotPrototype() const
{
    const EntityPrototype* prototype = GetPrototype();
    return prototype && prototype->IsA(RobotPrototype::kCode) ? static_cast<const RobotPrototype*>(prototype)
                                                              : nullptr;
}

bool Robot::HasPlayerFlag() const
{
    const EntityPrototype* prototype = GetPrototype();
    return prototype && prototype->HasFlags(RobotPrototype::kFlagPlayerRobot);
}

bool Robot::IsSheltered() const
{
    // Only robots with the player flag are ever sheltered. A hero inside is enough; otherwise the
    // robot must sit in a hero's robot store and also meet the active's own rule.
    if (!HasPlayerFlag())
        return false;
    if (FindHero())
        return true;
    return GetPlace().InContainer() && GetPlace().kind == Hero::kPlaceRobotStore && Active::IsSheltered();
}

std::vector<int> Robot::SlotsOfCategory(int32_t category)
{
    std::vector<int> slots;
    // Category 0 or below matches no slot, so an item with no category cannot be installed.
    if (category <= 0)
        return slots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (ItemSlotCategory(slot) == category)
            slots.push_back(slot);
    }
    return slots;
}

Item* Robot::GetSlotItem(int i) const
{
    if (i < 0 || i >= kSlotCount)
        return nullptr;
    // The main slot is tried before the second. A handle that no longer resolves to a live item
    // falls through to the other one.
    for (uint32_t handle : {_slots[static_cast<size_t>(i)], _secondSlots[static_cast<size_t>(i)]}) {
        if (handle == 0)
            continue;
        Entity* entity = ResolveEntityHandle(handle, GetWorld());
        if (entity && entity->IsItem() && !entity->IsReleased())
            return static_cast<Item*>(entity);
    }
    return nullptr;
}

bool Robot::DropItemToSlot(Item* item, int i)
{
    // Refused when the second slot is already taken or the item is a stack above 1. Otherwise the
    // item gets a move event toward the robot's second slot.
    if (!item || i < 0 || i >= kSlotCount || _secondSlots[static_cast<size_t>(i)] != 0 ||
        item->GetParam(Item::kParamStack) > 1.0)
        return false;
    ItemPlace place{kPlaceSecondSlots, i, 0, GetHandle()};
    item->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&place), 0);
    return true;
}

bool Robot::RequestInstallItem(Item* item, int mode, int32_t value)
{
    if (!item)
        return false;
    ItemPlace source;
    ItemPlace destination;
    // Mode 0 installs the item at contents position value into the first slot of its category that
    // is empty in both arrays. Mode 1 moves slot value back into any contents place. Only a
    // request goes to the server; true means it was sent, and nothing has moved yet.
    if (mode == 0) {
        const ItemPrototype* prototype = item->GetItemPrototype();
        if (!prototype)
            return false;
        int free = -1;
        for (int slot : SlotsOfCategory(prototype->GetSlotCategory())) {
            if (_slots[static_cast<size_t>(slot)] == 0 && _secondSlots[static_cast<size_t>(slot)] == 0) {
                free = slot;
                break;
            }
        }
        if (free < 0)
            return false;
        source = {ItemPlace::kContents, value, 0, GetHandle()};
        destination = {kPlaceSlots, free, 0, GetHandle()};
    } else if (mode == 1) {
        source = {kPlaceSlots, value, 0, GetHandle()};
        destination = {ItemPlace::kContents, ItemPlace::kAnySlot, 0, GetHandle()};
    } else {
        return false;
    }
    RequestReplaceItem(item->GetHandle(), 1, source, destination);
    return true;
}

Hero* Robot::FindHero() const
{
    // The cached handle is tried first; a stale one is cleared. Then the contents are scanned, and
    // the first live hero found is cached and returned.
    if (_heroHandle != 0) {
        Entity* cached = ResolveEntityHandle(_heroHandle, GetWorld());
        if (cached && cached->IsA(Kind::kHero) && !cached->IsReleased())
            return static_cast<Hero*>(cached);
        _heroHandle = 0;
    }
    for (uint32_t handle : GetContentList()) {
        Entity* entity = ResolveEntityHandle(handle, GetWorld());
        if (entity && entity->IsA(Kind::kHero) && !entity->IsReleased()) {
            _heroHandle = handle;
            return static_cast<Hero*>(entity);
        }
    }
    return nullptr;
}

uint32_t RequirementHeroParam(int32_t prototypeId)
{
    const PrototypesManager* store = GetWorldPrototypes();
    // With no prototype store, or id 0, no hero value is needed.
    if (!store || prototypeId == 0)
        return 0;
    // Each call looks the three names up again. A name that is absent gives id 0, which never
    // equals the nonzero id here.
    if (prototypeId == store->FindIdByName(kEngineeringRequirement))
        return Hero::kEngineering;
    if (prototypeId == store->FindIdByName(kMoneyRequirement))
        return Hero::kMoney;
    if (prototypeId == store->FindIdByName(kSecondMoneyRequirement))
        return Hero::kSecondMoney;
    return 0;
}

bool Robot::MeetsRequirements(int64_t groupPrototypeId) const
{
    // Only ids 1 to 3999 that name a group prototype pass. A hero-value member needs a hero whose
    // value is at least the amount; any other member needs that amount of items.
    if (groupPrototypeId < 1 || groupPrototypeId > 3999)
        return false;
    const EntityPrototype* prototype = GetPrototypeById(groupPrototypeId);
    if (!IsGroupPrototype(prototype))
        return false;
    const auto* group = static_cast<const GroupPrototype*>(prototype);
    const Hero* hero = FindHero();
    for (const GroupMember& member : group->GetMembers()) {
        if (member.prototypeId == 0)
            continue;
        if (const uint32_t heroParam = RequirementHeroParam(member.prototypeId)) {
            if (!hero || hero->GetParam(heroParam) < member.amount)
                return false;
            continue;
        }
        if (!HasItemAmount(member.prototypeId, member.amount))
            return false;
    }
    return true;
}

void Robot::SetTimedState(int32_t kind, int32_t ticks)
{
    _timedState = kind;
    _timedTicks = ticks;
    // Listeners get the length in milliseconds: ticks × kTickMilliseconds.
    Notify(kRobotTimedState, kind, static_cast<intptr_t>(ticks) * kTickMilliseconds);
    _overlayChanged = true;
}

int32_t Robot::GetCrimeStatus() const
{
    // The count is read as signed. A negative count gives 0, zero gives 1, counts up to the
    // threshold (5 without settings) give 2, and counts above it give 3. For example, 7 with no
    // settings gives 3.
    const auto crime = static_cast<int32_t>(_crime);
    if (crime < 0)
        return 0;
    if (crime == 0)
        return 1;
    const GameSettings* settings = GetWorldGameSettings();
    const uint32_t threshold = settings ? settings->GetCrimeThreshold() : 5;
    return static_cast<uint32_t>(crime) <= threshold ? 2 : 3;
}

double Robot::GetBaseParam(uint32_t parameter) const
{
    return parameter == kBaseParamMark ? _mark : Person::GetBaseParam(parameter);
}

void Robot::SetBaseParam(uint32_t parameter, double value, bool notify)
{
    if (parameter != kBaseParamMark)
        return;
    // Only the mark is set here; its value is clamped to 0..255, so 300 is stored as 255.
    const auto mark = static_cast<uint8_t>(std::clamp(ParamToInt(value), 0, 255));
    SetTracked2(_mark, mark, kBaseParamMark, notify);
}

double Robot::GetParam(uint32_t parameter) const
{
    switch (parameter) {
    case kParam8: return _param8;
    case kParamSpeed: return _speed;
    case kParamCrime: return static_cast<int32_t>(_crime);
    case kParamLevel: return _level;
    case kParamClan: return _clan;
    default: return Person::GetParam(parameter);
    }
}

void Robot::SetParam(uint32_t parameter, double value, bool notify)
{
    switch (parameter) {
    case kParam8:
        SetTracked(_param8, static_cast<uint16_t>(std::clamp(ParamToInt(value), 0, 0xFFFF)), kParam8, notify);
        return;
    case kParamSpeed:
        SetTracked(_speed, static_cast<float>(value), kParamSpeed, notify);
        return;
    case kParamCrime: {
        // A zero report while the count is already zero is dropped and marks nothing.
        const auto crime = static_cast<uint32_t>(ParamToInt(value));
        if (crime == 0 && _crime == 0)
            return;
        // Marked even when unchanged: the display follows every report.
        _crime = crime;
        if (notify)
            AddChangeBits(kParamCrime);
        return;
    }
    case kParamLevel:
        SetTracked(_level, static_cast<uint8_t>(std::clamp(ParamToInt(value), 0, 255)), kParamLevel, notify);
        return;
    case kParamClan:
        SetTracked(_clan, static_cast<uint32_t>(ParamToInt(value)), kParamClan, notify);
        return;
    default:
        Person::SetParam(parameter, value, notify);
        return;
    }
}

void Robot::FlushChanges()
{
    // A flush with pending changes schedules a recompute, unless the first mask holds the kParam8
    // bit; then nothing is scheduled even if other bits are set too. The masks are read before the
    // base flush runs.
    if ((GetChangeMask() != 0 || GetChangeMask2() != 0) && (GetChangeMask() & kParam8) == 0)
        _recompute = true;
    Entity::FlushChanges();
}

std::vector<uint32_t>* Robot::GetSlotArray(int32_t list)
{
    switch (list) {
    // Contents go to the active's own list, and the two slot kinds go to the robot's arrays. Any
    // other kind gives null.
    case ItemPlace::kContents: return Active::GetContents(ItemPlace::kContents, 0);
    case kPlaceSlots: return &_slots;
    case kPlaceSecondSlots: return &_secondSlots;
    default: return nullptr;
    }
}

std::vector<uint32_t>* Robot::GetContents(int32_t placeKind, int32_t subList)
{
    // The sub-list number plays no part; the place kind alone picks the array.
    return GetSlotArray(placeKind);
}

int32_t Robot::SumContentsParam(int flag) const
{
    int64_t sum = 0;
    // Only items in the contents and in the main slots count; second slots add no weight. The sum
    // is kept in 64 bits before the conversion.
    for (const std::vector<uint32_t>* list : {&GetContentList(), &_slots}) {
        for (uint32_t handle : *list) {
            const Entity* entity = ResolveEntityHandle(handle, GetWorld());
            if (entity && entity->IsItem())
                sum += ParamToInt(entity->ApplyModifiers(kModWeight, 0.0, flag));
        }
    }
    return ParamToInt(static_cast<double>(sum));
}

const std::map<int32_t, std::pair<float, float>>& Robot::GetParamTable() const
{
    if (_recompute)
        Recompute();
    return _params;
}

int32_t Robot::DefenceUpgrades() const
{
    // Only robots with the player flag count upgrades. An enabled PvP zone or a cell carrying the
    // no-upgrades flag gives 0. Without a world the variable's value counts.
    if (!HasPlayerFlag())
        return 0;
    if (EntityWorld* world = GetWorld()) {
        const int32_t x = ParamToInt(GetPosition().x);
        const int32_t y = ParamToInt(GetPosition().y);
        const Zone* pvp = world->FindPvpZone(x, y);
        if (pvp && pvp->enable != 0)
            return 0;
        const uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(x, y);
        if (cell && (*cell & kCellNoUpgrades) != 0)
            return 0;
    }
    return GetVariables().GetValue(GetStringId(StringId::UseMaxUpgradeHeroDefence));
}

void Robot::CollectSlotBonuses(int lastSlot, std::vector<ParamBonus>& list) const
{
    std::vector<ParamBonus> added;
    for (int slot = 0; slot <= lastSlot; ++slot) {
        const Item* item = GetSlotItem(slot);
        // Items at durability 1 or below give no bonuses; Recompute uses the same test.
        if (item && item->GetDurability() > 1)
            item->AppendModifierBonuses(added);
    }
    InsertBonuses(list, std::move(added));
}

double Robot::ApplySlotBonuses(int32_t parameter, double value) const
{
    std::vector<ParamBonus> bonuses;
    CollectSlotBonuses(kLastTableSlot, bonuses);
    return ApplyBonuses(bonuses, parameter, value);
}

void Robot::Recompute() const
{
    // The flag is cleared before the rebuild, so a read of the table reached during it does not
    // start another rebuild.
    _recompute = false;
    // The working items are resolved once: every sum below reads them.
    TableItems items{};
    std::array<SlotKey, kLastTableSlot + 1> keys{};
    for (size_t slot = 0; slot < items.size(); ++slot) {
        const Item* item = GetSlotItem(static_cast<int>(slot));
        if (item && item->GetDurability() > 1) {
            items[slot] = item;
            keys[slot] = {item, item->GetModifierVersion()};
        }
    }
    // Bonuses of every installed item that still works, in one ordered list.
    if (!std::equal(keys.begin(), keys.end(), _slotBonusKeys.begin(), _slotBonusKeys.end())) {
        _slotBonuses.clear();
        CollectSlotBonuses(kLastTableSlot, _slotBonuses);
        _slotBonusKeys.assign(keys.begin(), keys.end());
        // The list is ordered by parameter: each one's bonuses are one run,
        // found here once rather than searched for in every row.
        _slotBonusRuns = {};
        for (uint32_t i = 0; i < _slotBonuses.size(); ++i) {
            const int32_t parameter = _slotBonuses[i].parameter;
            // The list is sorted by parameter, so the first parameter outside the table ends the
            // scan; negative parameters are skipped. Runs are half-open: bonuses at indices 3 and
            // 4 for parameter 21 give the run {3, 5}.
            if (parameter >= kTableParamCount)
                break;
            if (parameter < 0)
                continue;
            auto& run = _slotBonusRuns[static_cast<size_t>(parameter)];
            if (run.first == run.second)
                run.first = i;
            run.second = i + 1;
        }
    }
    // Applies only the given parameter's run, in list order; an empty run returns the value
    // unchanged.
    const auto applyRun = [this](int32_t parameter, double value) {
        const auto& run = _slotBonusRuns[static_cast<size_t>(parameter)];
        for (uint32_t i = run.first; i < run.second; ++i)
            value = ApplyBonus(_slotBonuses[i], value);
        return value;
    };
    const int32_t upgrades = DefenceUpgrades();
    const RobotPrototype* prototype = GetRobotPrototype();
    const Hero* hero = FindHero();
    // Every parameter in the compute order indexes _slotBonusRuns within its size.
    static_assert(*std::max_element(std::begin(kComputeOrder), std::end(kComputeOrder)) < kTableParamCount);
    // The table always holds the same parameters: its entries are reused.
    for (int32_t parameter : kComputeOrder) {
        std::pair<float, float>& entry = _params[parameter];
        float values[2];
        // Pass 0 gives the base value, and pass 1 adds the slot bonuses and the items' pass-1
        // sums. The entry keeps the pair (base, modified).
        for (int pass = 0; pass < 2; ++pass) {
            const auto modified = [&](int32_t other) {
                auto found = _params.find(other);
                return found != _params.end() ? static_cast<double>(found->second.second) : 0.0;
            };
            const auto heroValue = [&](uint32_t heroParam) { return hero ? hero->GetParam(heroParam) : 0.0; };
            const auto withBonuses = [&](double value) {
                return pass == 1 ? applyRun(parameter, value) : value;
            };
            double value = 0.0;
            switch (parameter) {
            case 3: value = withBonuses(heroValue(Hero::kPrecision)); break;
            case 4: value = withBonuses(heroValue(Hero::kExtraction)); break;
            // After bonuses, a trade skill of 620 is stored as 500.
            case 5: value = std::min<double>(withBonuses(heroValue(Hero::kTrade)), kTradeCap); break;
            case 6: value = withBonuses(heroValue(Hero::kEngineering)); break;
            case 7:
            case 8:
            case 9:
            case 10: value = withBonuses(heroValue(Hero::kWeapon)); break;
            case 11:
            case 12: {
                // For example, armour 180 with 2 upgrades gives 180 + 100 = 280, held at 255
                // before bonuses. With no upgrades there is no cap.
                double skill = heroValue(parameter == 11 ? Hero::kArmour : Hero::kShield) +
                               kDefenceUpgradeStep * static_cast<double>(upgrades);
                if (upgrades != 0)
                    skill = std::min(skill, kUpgradedSkillCap);
                value = withBonuses(skill);
                break;
            }
            case 13: value = withBonuses(heroValue(Hero::kHold)); break;
            case 14: value = withBonuses(heroValue(Hero::kEnergy)); break;
            case 15:
            case 16:
            case 17:
            case 18:
            case 19: {
                // Rows 15 to 18 read rows 7 to 10, and row 19 reads row 6. Row 8 at 40 gives row
                // 16 the value 1 + 0.015 × 40 = 1.6. Without a hero the value is 1.
                const int32_t skill = parameter == 19 ? 6 : parameter - 8;
                value = withBonuses(hero ? 1.0 + kSkillFactor * modified(skill) : 1.0);
                break;
            }
            case 20: value = withBonuses(hero ? modified(3) : 0.0); break;
            case 21:
                // Base 100 plus items worth 20, with row 11 at 40, gives (100 + 20) × 1.6 = 192
                // before row 21's bonuses.
                value = withBonuses(((prototype ? prototype->GetArmourBase() : 0) + SumItems(items, 46, pass, 20, 21)) *
                                    (1.0 + kSkillFactor * modified(11)));
                break;
            case 22:
                value = withBonuses(((prototype ? prototype->GetShieldBase() : 0) + SumItems(items, 47, pass, 10, 12)) *
                                    (1.0 + kSkillFactor * modified(12)));
                break;
            case 23:
                value = withBonuses(((prototype ? prototype->GetCapacityBase() : 0) + SumItems(items, 48, pass, 2, 3)) *
                                    (1.0 + kSkillFactor * modified(13)));
                break;
            case 24:
                // The row is 0 unless the prototype has an extra capacity base. On pass 1 it takes
                // row 23's bonuses, not its own.
                if (prototype && prototype->GetExtraCapacityBase() != 0) {
                    value = (prototype->GetExtraCapacityBase() + SumItems(items, 48, pass, 2, 3)) *
                            (1.0 + kSkillFactor * modified(13));
                    if (pass == 1)
                        value = applyRun(23, value);
                }
                break;
            // The carried weight takes the pass as its flag and gets no slot bonuses.
            case 25: value = SumContentsParam(pass); break;
            case 26: value = withBonuses(SumItems(items, 50, pass, 4, 7) * (1.0 + kPowerFactor * modified(14))); break;
            case 27: value = withBonuses(SumItems(items, 51, pass, 4, 7) * (1.0 + kSkillFactor * modified(14))); break;
            case 28: value = withBonuses(prototype ? prototype->GetMaxDurability() : 0); break;
            case 29: value = withBonuses(0.0); break;
            case 30: value = withBonuses(SumItems(items, 53, pass, 2, 3)); break;
            case 2: value = withBonuses(prototype ? prototype->GetSpeed() : 0.0f); break;
            default: break;
            }
            values[pass] = static_cast<float>(value);
            // A parameter met for the first time holds the base value for
            // both passes until its modified value is known.
            if (pass == 0)
                entry = {values[0], values[0]};
        }
        entry = {values[0], values[1]};
    }
}

double Robot::ApplyModifiers(int parameter, double value, int flag) const
{
    if (_recompute)
        Recompute();
    const RobotPrototype* prototype = GetRobotPrototype();
    switch (parameter) {
    case 0: {
        const int32_t cost = prototype ? prototype->GetCost() : -1;
        // A cost of -1, or no prototype, leaves the value as it is; otherwise the cost is added.
        // Either way the result is at least 0: cost 50 with value -80 gives 0.
        return std::max(0.0, cost == -1 ? value : cost + value);
    }
    case 1: {
        const int32_t jet = prototype ? prototype->GetJetCost() : -1;
        // A jet cost of -1 gives 0 whatever the value.
        return jet == -1 ? 0.0 : std::max(0.0, jet + value);
    }
    case 31: {
        const Hero* hero = FindHero();
        // The hero's insurance is added on top of the given value; without a hero the value is
        // unchanged.
        return value + (hero ? hero->GetParam(Hero::kInsurance) : 0.0);
    }
    case 32:
        return 100.0;
    default: {
        // Other parameters come from the table: the modified value when flag is nonzero, the base
        // value otherwise. An absent row gives 0, and negatives are raised to 0.
        auto found = _params.find(parameter);
        if (found == _params.end())
            return 0.0;
        return std::max(0.0, static_cast<double>(flag ? found->second.second : found->second.first));
    }
    }
}

Entity* Robot::PlaceAtRobot(int64_t prototypeId, EntityWorld* world)
{
    // Only ids with a stored prototype are created. The entity is put at the robot's position
    // without the placed event, which CreateAtRobot adds.
    if (!world || !GetPrototypeById(prototypeId))
        return nullptr;
    Entity* entity = world->CreateEntityById(prototypeId, 0);
    if (entity && entity->IsObject())
        static_cast<Object*>(entity)->SetWorldPosition(GetPosition(), true);
    return entity;
}

Entity* Robot::CreateAtRobot(int64_t prototypeId, EntityWorld* world)
{
    Entity* entity = PlaceAtRobot(prototypeId, world);
    if (entity)
        entity->HandleEvent(kEntityPlaced, 0, 0);
    return entity;
}

void Robot::UpdateSmoke()
{
    const double maximum = ApplyModifiers(kModMaxDurability, 0.0, 1);
    // Without a maximum there is no ratio: no smoke.
    const double ratio = maximum > 0.0 ? GetDurability() / maximum : 1.0;
    int32_t wanted = 0;
    if (ratio < kHeavySmokeBelow)
        wanted = kHeavySmoke;
    else if (ratio < kLightSmokeBelow)
        wanted = kLightSmoke;
    bool present = false;
    const std::vector<uint32_t> handles = GetAttachments();
    for (uint32_t handle : handles) {
        Entity* entity = ResolveEntityHandle(handle, GetWorld());
        if (!entity || entity->IsReleased() || !entity->GetPrototype())
            continue;
        const int32_t id = entity->GetPrototype()->GetId();
        if (id != kHeavySmoke && id != kLightSmoke)
            continue;
        // The first smoke of the wanted kind is kept. Every other smoke attachment, whether a
        // duplicate or the other kind, is deleted, so at most one smoke remains.
        if (id == wanted && !present) {
            present = true;
        } else if (entity->GetWorld()) {
            entity->GetWorld()->DeleteEntity(entity);
        }
    }
    // Nothing new is made when no smoke is wanted or the right one is already attached.
    if (wanted == 0 || present)
        return;
    // The current entity world is preferred, and the robot's own world is the fallback.
    EntityWorld* world = GetCurrentEntityWorld();
    if (!world)
        world = GetWorld();
    if (Entity* smoke = CreateAtRobot(wanted, world))
        Attach(smoke);
}

void Robot::StartTeleportEffect(int32_t ticks)
{
    Entity* composite = PlaceAtRobot(kTeleportComposite, GetWorld());
    if (!composite)
        return;
    std::vector<Entity*> parts;
    // The parts of a group composite are attached one by one, and effects among them get the
    // state's tick life. Any other composite is attached as it is. The placed event comes after
    // all attachments.
    if (composite->IsA(Kind::kGroup)) {
        for (uint32_t handle : static_cast<Active*>(composite)->GetContentList()) {
            Entity* part = ResolveEntityHandle(handle, composite->GetWorld());
            if (part && !part->IsReleased())
                parts.push_back(part);
        }
    } else {
        parts.push_back(composite);
    }
    for (Entity* part : parts) {
        if (part->IsA(Kind::kEffect))
            static_cast<Effect*>(part)->SetLife(ticks);
        Attach(part);
    }
    composite->HandleEvent(kEntityPlaced, 0, 0);
}

void Robot::StartTimedState(int32_t kind, uint32_t milliseconds)
{
    int32_t ticks = 0;
    // Nonzero milliseconds round down to ticks but give at least 1, and the count is capped at
    // 0x7FFFFFFF; 0 ms gives 0 ticks.
    if (milliseconds != 0)
        ticks = std::max<int32_t>(1, static_cast<int32_t>(std::min<uint32_t>(milliseconds / kTickMilliseconds,
                                                                             0x7FFFFFFF)));
    // The state being left picks the branch: leaving teleportation deletes attachments, and
    // leaving extraction plays the drill-clean animation. Only from no state does entering
    // teleportation or extraction start its effect. Exactly one branch runs, so going from
    // teleportation to extraction only deletes attachments.
    if (_timedState == kTeleportation) {
        DeleteAttachments();
    } else if (_timedState == kExtraction) {
        SetAnimation(Animation::kNone);
        PlayAnimation(Animation::kCleanDrill);
    } else if (_timedState == kNoState && kind == kTeleportation) {
        StartTeleportEffect(ticks);
    } else if (_timedState == kNoState && kind == kExtraction) {
        SetAnimation(Animation::kNone);
        PlayAnimation(Animation::kSetDrill);
    }
    // The full length stays here while _timedTicks counts down on ticks.
    _timedTotal = ticks;
    SetTimedState(kind, ticks);
}

int Robot::TakeOutOfSlot(Entity* entity)
{
    // The hero cache is cleared before the contents change.
    _heroHandle = 0;
    // The array comes from the place kind the leaving entity records for itself.
    return TakeOutOf(GetSlotArray(static_cast<Active*>(entity)->GetPlace().kind), entity);
}

int Robot::PutInSlot(ItemPlace& place, Entity* entity)
{
    // Slot indices come from the network: only the 23 slots exist.
    if (place.slot < 0 || place.slot >= kSlotCount) {
        engine::log("Robot: slot %d refused (%s)", place.slot, DebugString().c_str());
        return -1;
    }
    _heroHandle = 0;
    return PutInto(place, entity, [this](const ItemPlace& at) { return GetSlotArray(at.kind); });
}

int Robot::HandleEvent(int type, intptr_t a, intptr_t b)
{
    switch (type) {
    case kEntityTick: {
        // Weapon cooldowns in slots 8 and 9 drop by one each tick and stop at 0.
        for (int slot : {8, 9}) {
            if (Item* weapon = GetSlotItem(slot); weapon && weapon->GetCooldown() != 0)
                weapon->SetCooldown(static_cast<uint16_t>(weapon->GetCooldown() - 1));
        }
        // The ticks count down to 0, but the state stays until another state event arrives.
        if (_timedState != kNoState && _timedTicks > 0) {
            --_timedTicks;
            _overlayChanged = true;
        }
        if (HasPlayerFlag())
            UpdateSmoke();
        // The overlay is marked before Tick, so the tick that empties the damage texts is still
        // redrawn.
        if (_damageTexts.Size() != 0)
            _overlayChanged = true;
        _damageTexts.Tick();
        break;
    }
    case kEntityDeleted: {
        UnregisterRobot(*this);
        const EntityPrototype* prototype = GetPrototype();
        // Robots without the keep-cells flags mark their grid cell on placement and on deletion;
        // on deletion a contained robot leaves the cell alone.
        if (prototype && !prototype->HasFlags(kFlagsKeepCells) && !IsContained())
            MarkGridCell(GetPosition(), true);
        break;
    }
    case kEntityPlaced: {
        const EntityPrototype* prototype = GetPrototype();
        if (prototype && !prototype->HasFlags(kFlagsKeepCells))
            MarkGridCell(GetPosition(), false);
        break;
    }
    case kEntityTeleport: {
        const RobotPrototype* prototype = GetRobotPrototype();
        if (prototype && prototype->GetEvent12Prototype() != 0)
            CreateAtRobot(prototype->GetEvent12Prototype(), GetWorld());
        // The events that return 1 or -1 here never reach the person's handler.
        return 1;
    }
    case kEntityTeleportHome:
        if (!_stealth)
            CreateAtRobot(kStealthEffect, GetWorld());
        return 1;
    case kEntityBonusText: {
        // a points to the string the texts are appended to, and b is passed through as the text
        // mode. A null a gives -1.
        auto* text = reinterpret_cast<std::string*>(a);
        if (!text)
            return -1;
        std::vector<ParamBonus> bonuses;
        CollectSlotBonuses(kLastTextSlot, bonuses);
        MergeBonuses(bonuses);
        AppendBonusTexts(bonuses, static_cast<int32_t>(b), *text);
        return 1;
    }
    case kEntityLeaveContents: {
        // Any content change schedules a recompute. Leaving a slot goes through TakeOutOfSlot and
        // skips the person's handler.
        _recompute = true;
        Entity* entity = reinterpret_cast<Entity*>(a);
        if (entity && entity->IsA(Kind::kActive)) {
            const int32_t kind = static_cast<Active*>(entity)->GetPlace().kind;
            if (kind == kPlaceSlots || kind == kPlaceSecondSlots)
                return TakeOutOfSlot(entity);
        }
        _heroHandle = 0;
        break;
    }
    case kEntityEnterContents: {
        _recompute = true;
        auto* place = reinterpret_cast<ItemPlace*>(a);
        if (place && (place->kind == kPlaceSlots || place->kind == kPlaceSecondSlots))
            return PutInSlot(*place, reinterpret_cast<Entity*>(b));
        _heroHandle = 0;
        break;
    }
    case kEntityNetworkCreated:
        // A robot created from the network is equipped from its prototype, has its name
        // registered, and gets its table rebuilt.
        if (EntityWorld* world = GetWorld())
            world->EquipFromPrototype(*this);
        RegisterRobotName(*this);
        _recompute = true;
        break;
    case kEntityRobotState:
        StartTimedState(static_cast<int32_t>(a), static_cast<uint32_t>(b));
        return 1;
    default:
        break;
    }
    return Person::HandleEvent(type, a, b);
}

bool Robot::ReadFromStream(netkit::BitStream& stream)
{
    if (!Person::ReadFromStream(stream))
        return false;
    // Robots with the player flag carry five compressed values, a status text and a party field.
    // Every robot then carries its level, its state, a direction and stealth.
    if (HasPlayerFlag()) {
        uint16_t param8 = 0;
        uint32_t speed = 0;
        uint32_t crime = 0;
        uint8_t mark = 0;
        uint32_t clan = 0;
        if (!stream.ReadCompressed(param8) || !stream.ReadCompressed(speed) || !stream.ReadCompressed(crime) ||
            !stream.ReadCompressed(mark) || !stream.ReadCompressed(clan))
            return false;
        // Values are set without notify, so reading the stream sets no change bits.
        SetParam(kParam8, param8, false);
        SetParam(kParamSpeed, speed, false);
        SetParam(kParamCrime, static_cast<int32_t>(crime), false);
        SetBaseParam(kBaseParamMark, mark, false);
        SetParam(kParamClan, clan, false);
        if (!BitStreamReadString(stream, _statusText) || !stream.Read(_party))
            return false;
    }
    uint8_t level = 0;
    uint32_t stateKind = 0;
    uint32_t stateMs = 0;
    int8_t x = 0;
    int8_t y = 0;
    if (!stream.ReadBits(&level, 8) || !stream.ReadCompressed(stateKind) || !stream.ReadCompressed(stateMs) ||
        !stream.Read(x) || !stream.Read(y))
        return false;
    SetParam(kParamLevel, level, false);
    // The state goes through HandleEvent, so every update restarts StartTimedState with the new
    // length.
    HandleEvent(kEntityRobotState, static_cast<intptr_t>(stateKind), static_cast<intptr_t>(stateMs));
    // Direction bytes are scaled by 1/127: 64 becomes about 0.504.
    SetDirection(engine::Vec3(x / 127.0f, y / 127.0f, 0.0f), false);
    return stream.Read(_stealth);
}

void Robot::CopyTo(Entity& other) const
{
    Person::CopyTo(other);
    if (!other.IsRobot())
        return;
    // Only the main slots are copied; the second slots are not.
    static_cast<Robot&>(other)._slots = _slots;
}

namespace {

// The hero skill (a base parameter) a weapon type asks for, and the level
// that counts at least.
struct WeaponSkillRule {
    uint32_t skill;
    int32_t floor;
};

// Maps a weapon type to the hero skill it asks for and the rule's floor. Types not listed have no
// rule.
bool FindWeaponSkillRule(const ItemPrototype& weapon, WeaponSkillRule& rule)
{
    switch (weapon.GetWeaponType()) {
    case 0: rule = {128, 0}; return true;
    case 2: rule = {512, 40}; return true;
    case 3: rule = {256, 0}; return true;
    case 4:
        rule = weapon.GetWord(1) < weapon.GetWord(3) ? WeaponSkillRule{2048, 6} : WeaponSkillRule{1024, 0};
        return true;
    case 6: rule = {64, 0}; return true;
    case 7: rule = {0x4000, 40}; return true;
    case 8: rule = {4096, 40}; return true;
    case 9: rule = {8192, 40}; return true;
    default: return false;
    }
}

} // namespace

bool RobotCanEquipItem(const Robot& robot, const Item& item)
{
    // Robots without the player flag, items without a prototype, and robots without a hero always
    // pass. An item tied to a robot case other than this robot's does not.
    if (!robot.HasPlayerFlag())
        return true;
    const ItemPrototype* prototype = item.GetItemPrototype();
    if (!prototype)
        return true;
    const RobotPrototype* robotPrototype = robot.GetRobotPrototype();
    const int32_t robotCase = robotPrototype ? robotPrototype->GetRobotCase() : 0;
    if (prototype->GetRobotCase() != ItemPrototype::kNoRobotCase && prototype->GetRobotCase() != robotCase)
        return false;
    const Hero* hero = robot.FindHero();
    if (!hero)
        return true;
    const int32_t minimum = prototype->GetMinHeroLevel();
    // A weapon also needs its minimum to be at most the larger of the rule's floor and the skill's
    // level. Minimum 30, floor 40, level 10 passes because 30 ≤ 40.
    if (minimum > hero->GetParam(Hero::kLevel))
        return false;
    if (prototype->GetItemKind() != ItemPrototype::kWeapon)
        return true;
    WeaponSkillRule rule;
    if (!FindWeaponSkillRule(*prototype, rule))
        return true;
    const int32_t level = HeroLevelForExperience(hero->GetBaseParam(rule.skill));
    return minimum <= std::max(rule.floor, level);
}

void Robot::AddDamageText(int32_t difference, bool destroyed)
{
    // The third argument is true for robots without the player flag.
    _damageTexts.Add(difference, destroyed, !HasPlayerFlag());
}

bool Robot::IsInvisible() const
{
    // A robot is invisible only when the variable is 1, it is not the player's robot, not in a
    // party, not selected, the player's robot is not a scout, and its animation is 0 or 1.
    if (GetVariables().GetValue(GetStringId(StringId::UseInvisible)) != 1 || IsPlayerRobot(*this) || _party)
        return false;
    if (GetHandle() != 0 && GetHandle() == GetSelectedHandle())
        return false;
    // A scout sees invisible robots.
    const Entity* player = GetPlayerRobot();
    if (player && player->IsRobot()) {
        const RobotPrototype* prototype = static_cast<const Robot*>(player)->GetRobotPrototype();
        if (prototype && prototype->GetRobotCase() == kScout)
            return false;
    }
    return GetAnimation() == 0 || GetAnimation() == 1;
}

void Robot::UpdateOverlay(intptr_t argument)
{
    // The overlay is made on first use.
    if (!_overlay)
        _overlay = std::make_unique<RobotOverlay>();
    _overlay->Update(*this, argument != 0);
}

void Robot::BuildOverlay()
{
    // The overlay is updated only when it changed or does not exist yet; it is built every time.
    if (_overlayChanged || !_overlay) {
        _overlayChanged = false;
        UpdateOverlay(0);
    }
    _overlay->Build(*this);
}
