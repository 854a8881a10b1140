#pragma once

#include "game/model/Active.h"
#include "game/model/ParamBonus.h"

#include <string>
#include <vector>

class DescriptionText;
class ItemPrototype;
class Robot;

// A modifier an item carries: the modifier prototype and its level.
struct ItemModifier {
    static constexpr uint8_t kMaxLevel = 15;

    uint16_t id = 0;
    uint8_t level = 0;

    bool operator==(const ItemModifier&) const = default;
};

// Something carried, stacked, installed in a robot, stored and traded. Its
// prototype's item kind decides which values it has; its modifiers change
// them and, installed, the robot's.
class Item : public Active {
public:
    static constexpr uint32_t kCode = Kind::kItem;

    static constexpr uint32_t kParamStack = 0x800000;
    // The entity flag of a destructed item.
    static constexpr uint32_t kFlagDestructed = 0x400;
    // The place kind of a robot's second slots.
    static constexpr int32_t kPlaceSecondSlots = 2;
    // The modifier prototype that an id of 0 stands for.
    static constexpr int32_t kDefaultModifier = 3924;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Item); }
    bool IsUsable() const override;
    // 19 describes the item into a text (a: DescriptionText*, b: single-piece
    // flag); 20 appends the bonus text of a parameter (a: std::string*, b:
    // parameter); every event then goes to the active.
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    double ApplyModifiers(int parameter, double value, int flag) const override;
    double GetParam(uint32_t parameter) const override;
    void SetParam(uint32_t parameter, double value, bool notify) override;
    void FlushChanges() override;
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;

    const ItemPrototype* GetItemPrototype() const;
    // The prototype's item kind, 0 without a prototype.
    int32_t GetItemKind() const;

    // Every bonus of the item's modifiers (each level once) and of the
    // prototype's fixed modifiers, kept ordered.
    void CollectModifierBonuses(std::vector<ParamBonus>& list) const;
    // The same bonuses unordered, in the order they would be inserted.
    void AppendModifierBonuses(std::vector<ParamBonus>& added) const;
    // Adds levels of a modifier prototype (a level outside 0-15 counts as
    // 15, a sum is at most 15); false when the id names no modifier
    // prototype.
    bool AddModifier(int32_t id, int32_t levels);
    // Removes levels of a modifier, entry by entry; false when no entry of
    // the id is left while levels remain.
    bool RemoveModifier(int32_t id, int32_t levels);
    bool CanMergeWith(const Item& other) const;
    // One shot from the magazine; the count left (0 for other kinds).
    int32_t ConsumeOne();
    // The description (tooltip) text.
    void Describe(DescriptionText& text, bool singlePiece) const;
    // " =%+d", " %+d" or " %+d^" per merged bonus of the parameter.
    void AppendBonusText(std::string& text, int32_t parameter) const;

    uint16_t GetCooldown() const { return _cooldown; }
    void SetCooldown(uint16_t ticks) { _cooldown = ticks; }
    uint16_t GetMagazineCount() const { return _magazine; }
    void SetMagazineCount(uint16_t count) { _magazine = count; }
    uint32_t GetStackAmount() const { return _stack; }
    const std::vector<ItemModifier>& GetModifiers() const { return _modifiers; }
    int32_t GetBinding() const { return _binding; }
    void SetBinding(int32_t binding) { _binding = binding; }
    bool IsDestructed() const { return (GetFlags() & kFlagDestructed) != 0; }
    // A number no other item and no earlier state of this one's modifiers
    // had.
    uint64_t GetModifierVersion() const { return _modifierVersion; }
    // The robot whose lists hold the item, null otherwise.
    Robot* GetContainingRobot() const;

private:
    double Bonuses(int32_t parameter, double value, int pass) const;
    // The collected bonuses, merged; rebuilt after the modifiers change.
    const std::vector<ParamBonus>& MergedBonuses() const;
    void ModifiersChanged();

    uint16_t _cooldown = 0;
    uint16_t _magazine = 0;
    uint32_t _stack = 1;
    std::vector<ItemModifier> _modifiers;
    int32_t _binding = 0;
    mutable std::vector<ParamBonus> _bonuses;
    mutable bool _bonusesValid = false;
    uint64_t _modifierVersion = NextModifierVersion();

    static uint64_t NextModifierVersion();
};

// The repair price of the live items of the handles: per item (not kinds 18
// and 20, not destructed) the missing share of durability times a quarter
// of the stack's modified cost, doubled. A maximum of 0 adds nothing.
double ComputeItemsRepairPrice(const std::vector<uint32_t>& handles, EntityWorld* world);
