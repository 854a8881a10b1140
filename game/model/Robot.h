#pragma once

#include "game/model/ParamBonus.h"
#include "game/model/Person.h"
#include "game/model/RobotDamageTexts.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Hero;
class Item;
class RobotOverlay;
class RobotPrototype;

// The combat vehicle: a person with two arrays of equipment slots, its hero
// in the contents, a cached table of computed parameters built from its
// prototype, items and hero, damage smoke and timed states.
class Robot : public Person {
public:
    static constexpr uint32_t kCode = Kind::kRobot;

    static constexpr int kSlotCount = 23;
    // Parameters kept by the robot itself.
    static constexpr uint32_t kParam8 = 8;
    static constexpr uint32_t kParamSpeed = 16;
    static constexpr uint32_t kParamCrime = 512;
    static constexpr uint32_t kParamLevel = 0x2000000;
    static constexpr uint32_t kParamClan = 0x10000000;
    static constexpr uint32_t kBaseParamMark = 16;
    // Place kinds of the two slot arrays.
    static constexpr int32_t kPlaceSlots = 1;
    static constexpr int32_t kPlaceSecondSlots = 2;
    // Damage smoke prototypes.
    static constexpr int32_t kHeavySmoke = 3850;
    static constexpr int32_t kLightSmoke = 3851;
    static constexpr int32_t kStealthEffect = 1360;
    static constexpr int32_t kTeleportComposite = 1707;
    enum TimedState : int32_t { kNoState = 0, kTeleportation = 1, kExtraction = 2, kRestoration = 3 };
    // The robot case of a scout, whose driver sees invisible robots.
    static constexpr int32_t kScout = 1;

    Robot();
    ~Robot() override;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Robot); }
    size_t ByteSize() const override;
    bool IsSheltered() const override;
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    double ApplyModifiers(int parameter, double value, int flag) const override;
    double GetBaseParam(uint32_t parameter) const override;
    void SetBaseParam(uint32_t parameter, double value, bool notify) override;
    double GetParam(uint32_t parameter) const override;
    void SetParam(uint32_t parameter, double value, bool notify) override;
    // A change mask holding bit 8 sets no recompute: parameter 8 rides alone
    // with the frequent state updates and feeds nothing in the table.
    void FlushChanges() override;
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;
    std::vector<uint32_t>* GetContents(int32_t placeKind, int32_t subList) override;
    int32_t SumContentsParam(int flag) const override;
    // List 1: installed slots, 2: second slots, 0: contents.
    virtual std::vector<uint32_t>* GetSlotArray(int32_t list);

    const RobotPrototype* GetRobotPrototype() const;
    // Prototype flag 0x200: a robot players drive.
    bool HasPlayerFlag() const;
    // The installed item of slot i, else the second one; null when neither
    // resolves or i is outside the slots.
    Item* GetSlotItem(int i) const;
    // Puts the single item into empty second slot i (event 22).
    bool DropItemToSlot(Item* item, int i);
    // Mode 0 installs the item from cargo index value into the first free
    // slot of its category, mode 1 takes installed slot value out to the
    // cargo; the "replace item" request is sent. False when nothing is sent.
    bool RequestInstallItem(Item* item, int mode, int32_t value);
    // The first live hero of the contents, cached.
    Hero* FindHero() const;
    // Whether the robot and its hero meet the requirements of the group
    // prototype (1 to 3999).
    bool MeetsRequirements(int64_t groupPrototypeId) const;
    void SetTimedState(int32_t kind, int32_t ticks);
    // 0 ranger, 1 clean, 2 criminal, 3 pirate.
    int32_t GetCrimeStatus() const;
    // A floating text over the robot for a change of its durability.
    void AddDamageText(int32_t difference, bool destroyed);
    const RobotDamageTexts& GetDamageTexts() const { return _damageTexts; }
    // Hidden from the player: switched invisible by the server and standing
    // still, unless it is the player's robot, the selected one, of the
    // player's party, or the player drives a scout.
    bool IsInvisible() const;
    // The overhead display: laid out by the world's overlay pass (argument
    // 1: reserving screen space in the label mask) and queued for drawing.
    void UpdateOverlay(intptr_t argument) override;
    void BuildOverlay() override;
    // Null until the first layout.
    const RobotOverlay* GetOverlay() const { return _overlay.get(); }

    void MarkForRecompute() { _recompute = true; }
    bool NeedsRecompute() const { return _recompute; }
    int32_t GetTimedStateKind() const { return _timedState; }
    int32_t GetTimedStateTicks() const { return _timedTicks; }
    int32_t GetTimedStateTotal() const { return _timedTotal; }
    bool GetStealth() const { return _stealth; }
    bool GetParty() const { return _party; }
    // The party mark the interface sets from the party notices.
    void SetParty(bool party) { _party = party; }
    const std::string& GetStatusText() const { return _statusText; }
    // The server's changes of the stealth flag and the status text.
    void SetStealth(bool stealth) { _stealth = stealth; }
    void SetStatusText(const std::string& text) { _statusText = text; }
    const std::vector<uint32_t>& GetInstalledSlots() const { return _slots; }
    const std::vector<uint32_t>& GetSecondSlots() const { return _secondSlots; }
    bool IsOverlayChanged() const { return _overlayChanged; }
    void ClearOverlayChanged() { _overlayChanged = false; }
    void MarkOverlayChanged() { _overlayChanged = true; }
    // Runs the value through the bonuses of the installed items that still
    // work (slots 0 to 21) on the parameter; a factor of 1 that stays 1
    // means the items do not change it.
    double ApplySlotBonuses(int32_t parameter, double value) const;
    // Base (pass 0) and modified (pass 1) values of the computed parameters.
    const std::map<int32_t, std::pair<float, float>>& GetParamTable() const;

    // The first slot of each category, in order; empty for categories that
    // have none.
    static std::vector<int> SlotsOfCategory(int32_t category);

protected:
    void ShowDurabilityChange(int32_t difference, bool destroyed) override { AddDamageText(difference, destroyed); }

private:
    void Recompute() const;
    // The modifier bonuses of the working items in slots 0 to the last,
    // ordered.
    void CollectSlotBonuses(int lastSlot, std::vector<ParamBonus>& list) const;
    int32_t DefenceUpgrades() const;
    // Keeps exactly the smoke of the durability ratio.
    void UpdateSmoke();
    // Creates the prototype at the robot, placed silently; null when the
    // prototype is missing.
    Entity* PlaceAtRobot(int64_t prototypeId, EntityWorld* world);
    // The same, then sent event 9.
    Entity* CreateAtRobot(int64_t prototypeId, EntityWorld* world);
    void StartTimedState(int32_t kind, uint32_t milliseconds);
    // The teleportation's composite: its parts run for the state's ticks,
    // attached, so that they follow the robot and end with the state.
    void StartTeleportEffect(int32_t ticks);
    // Events 23 and 24 for the slot arrays.
    int TakeOutOfSlot(Entity* entity);
    int PutInSlot(ItemPlace& place, Entity* entity);

    int32_t _timedState = kNoState;
    int32_t _timedTicks = 0;
    int32_t _timedTotal = 0;
    uint16_t _param8 = 0;
    float _speed = 1.0f;
    uint32_t _crime = 0;
    uint8_t _level = 0;
    uint8_t _mark = 0;
    uint32_t _clan = 0;
    bool _stealth = false;
    RobotDamageTexts _damageTexts;
    std::vector<uint32_t> _slots;
    std::vector<uint32_t> _secondSlots;
    mutable std::map<int32_t, std::pair<float, float>> _params;
    // The ordered bonuses of the table's slots, and what they were built
    // from (per slot: item pointer and its modifier version, or none): a
    // recompute collects them again only when an item changed.
    struct SlotKey {
        const Item* item = nullptr;
        uint64_t version = 0;
        bool operator==(const SlotKey&) const = default;
    };
    mutable std::vector<ParamBonus> _slotBonuses;
    mutable std::vector<SlotKey> _slotBonusKeys;
    // Per table parameter, where its bonuses run in that list (first and
    // past-the-end index), found when the list is collected.
    static constexpr int32_t kTableParamCount = 31;
    mutable std::array<std::pair<uint32_t, uint32_t>, kTableParamCount> _slotBonusRuns{};
    mutable bool _recompute = true;
    mutable uint32_t _heroHandle = 0;
    bool _party = false;
    bool _overlayChanged = false;
    std::string _statusText;
    std::unique_ptr<RobotOverlay> _overlay;
};

// Whether the robot may use the item: any robot that players do not drive;
// otherwise the item's robot case, and with a hero the item's minimum level
// against the hero's level and, for a weapon, against the level of the
// hero's skill in its weapon type.
bool RobotCanEquipItem(const Robot& robot, const Item& item);

// The hero parameter a requirement-group entry stands for: engineering for
// "Ex_HeroSkillEngineering", money for "Ex_HeroMoney1", the second money
// for "Ex_HeroMoney2"; 0 for any other entry (an item requirement).
uint32_t RequirementHeroParam(int32_t prototypeId);
