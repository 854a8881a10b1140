#pragma once

#include "game/model/ActivePrototype.h"
#include "game/model/ItemBodyLayout.h"

#include <array>
#include <vector>

// The template of an item: its kind, slot category, prices, weight, robot
// case, fixed modifiers and the per-kind values.
class ItemPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kItem);

    enum ItemKind : int32_t {
        kWeapon = 1,
        kAccumulator = 2,
        kGenerator = 3,
        kShield = 4,
        kRepairModule = 5,
        kKind6 = 6,
        kMining = 7,
        kCargoModule = 8,
        kEngine = 9,
        kArmour = 10,
        kRepairKit = 11,
        kEnergyCell = 12,
        kTeleport = 16,
        kObjectSetter = 17,
        kKind18 = 18,
        kSkillBook = 20,
        kAmmunition = 21,
        kKind23 = 23,
    };
    // Robot cases an item may be limited to; 4 is none.
    static constexpr int32_t kNoRobotCase = 4;
    // Weapon types (word 8 of a weapon, word 0 of ammunition).
    enum WeaponType : int32_t {
        kPlasma = 3,
        kGrenade = 4,
        kRepair = 5,
        kMissile = 6,
        kEngineering = 7,
        kMissile2 = 8,
        kGrenade2 = 9,
    };

    ItemPrototype();

    uint32_t KindCode() const override { return kCode; }
    // The active body (no object part), then the fields above, the
    // per-kind body and the fixed modifier ids.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // The active's start values, the weapon cooldown from the fire time and
    // a full magazine.
    void ApplyTo(Entity& instance, intptr_t argument) const override;

    int32_t GetItemKind() const { return _itemKind; }
    int32_t GetSlotCategory() const { return _slotCategory; }
    int32_t GetCost() const { return _cost; }
    int32_t GetJetCost() const { return _jetCost; }
    int32_t GetWeight() const { return _weight; }
    uint8_t GetMinHeroLevel() const { return _minHeroLevel; }
    int32_t GetRobotCase() const { return _robotCase; }
    int32_t GetRecipe() const { return _recipe; }
    int32_t GetRequirementsGroup() const { return _requirementsGroup; }
    const std::vector<uint32_t>& GetModifiers() const { return _modifiers; }
    // A per-kind word as an integer or as a float; 0 outside the words.
    int32_t GetWord(int index) const;
    float GetWordFloat(int index) const;
    const std::vector<uint8_t>& GetKindBytes() const { return _kindBytes; }

    // The upgrade slots 0-17 of items and robots.
    static constexpr int kUpgradeSlots = 18;
    // The maximum level of an upgrade slot; 0 when the slot cannot be
    // upgraded (and for a slot outside 0-17). The per-kind bytes are the
    // maximum levels of the kind's slots, read with the body: a weapon's
    // five its damages, range, fire time and cost (0-4), armour 5, shield
    // 6, cargo 7, kind 6 slot 8, generator 9, accumulator 10, engine 11,
    // and kind 18's five the robot's armour, shield, health, speed and
    // capacity (13-17).
    uint8_t GetMaxUpgradeLevel(int32_t slot) const;
    // The prototype an upgrade turns the item into (0: none); the same
    // field names a craft recipe.
    int32_t GetUpgradePrototype() const { return _recipe; }
    // A design's (kind 20) product, the amount made and the engineering
    // skill it needs; 0 for other kinds.
    int32_t GetDesignResult() const { return _itemKind == kSkillBook ? GetWord(0) : 0; }
    int32_t GetDesignResultAmount() const { return _itemKind == kSkillBook ? GetWord(1) : 0; }
    int32_t GetDesignEngineering() const { return _itemKind == kSkillBook ? GetWord(2) : 0; }

    // Word 8 of a weapon, word 0 of ammunition, else 0.
    int32_t GetWeaponType() const;
    // Types that fly as rockets.
    static bool FiresAsRocket(int32_t weaponType);
    // Fire time of a weapon in milliseconds (word 17).
    int32_t GetFireTime() const { return _itemKind == kWeapon ? GetWord(17) : 0; }
    // Magazine size of a weapon, pack size of ammunition.
    int32_t GetMagazineSize() const;
    // Weapon effects: shot, impact and scatter prototypes, scatter count and
    // spread.
    int32_t GetShotEffect() const { return GetWord(14); }
    int32_t GetImpactEffect() const { return GetWord(15); }
    int32_t GetScatterEffect() const { return GetWord(16); }
    int32_t GetScatterCount() const { return GetWord(12); }
    float GetScatterSpread() const { return GetWordFloat(13); }

    // A fire time in ticks: 0 for 0, at least 1.
    static uint16_t FireTimeTicks(int32_t milliseconds);

    // Lets tests and tools set values without a file.
    void SetItemKind(int32_t kind) { _itemKind = kind; }
    void SetWord(int index, int32_t value);
    void SetWordFloat(int index, float value);
    void SetWeight(int32_t weight) { _weight = weight; }
    void SetCost(int32_t cost) { _cost = cost; }
    void SetSlotCategory(int32_t category) { _slotCategory = category; }
    void SetRobotCase(int32_t robotCase) { _robotCase = robotCase; }
    void SetMinHeroLevel(uint8_t level) { _minHeroLevel = level; }
    void SetModifiers(std::vector<uint32_t> modifiers) { _modifiers = std::move(modifiers); }
    void SetKindBytes(std::vector<uint8_t> bytes)
    {
        _kindBytes = std::move(bytes);
        TakeMaxLevelsFromKindBytes();
    }
    void SetMaxUpgradeLevel(int32_t slot, uint8_t level);

private:
    void ReadKindBody(FileBuffer& file);
    void TakeMaxLevelsFromKindBytes();

    int32_t _itemKind = 0;
    int32_t _slotCategory = 0;
    uint8_t _firstByte = 0;
    int32_t _cost = -1;
    int32_t _jetCost = -1;
    int32_t _weight = 0;
    uint8_t _secondByte = 0;
    uint8_t _minHeroLevel = 1;
    int32_t _robotCase = kNoRobotCase;
    std::vector<uint32_t> _modifiers;
    int32_t _recipe = 0;
    int32_t _requirementsGroup = 0;
    std::array<uint32_t, ItemBodyLayout::kWords> _words{};
    std::vector<uint8_t> _kindBytes;
    std::array<uint8_t, kUpgradeSlots> _maxLevels{};
};
