#pragma once

#include "game/model/HeroStats.h"
#include "game/model/Person.h"

#include <map>
#include <string>
#include <vector>

class Robot;

// The player character: a person inside its robot with experience and
// levels, skills and attributes, money and two stores of items and robots.
// Its values feed the robot's computed parameters.
class Hero : public Person {
public:
    static constexpr uint32_t kCode = Kind::kHero;

    // Parameters (P) of a hero.
    enum Param : uint32_t {
        kLevel = 32,
        kExperience = 64,
        kNextLevelExperience = 128,
        kFreePoints = 256,
        kCrime = 512,
        kMoney = 1024,
        kPrecision = 2048,
        kExtraction = 4096,
        kTrade = 8192,
        kEngineering = 0x4000,
        kWeapon = 0x8000,
        kShield = 0x40000,
        kArmour = 0x80000,
        kHold = 0x100000,
        kEnergy = 0x200000,
        kInsurance = 0x400000,
        kSecondMoney = 0x1000000,
    };
    // Base parameters (B) of a hero; 64 to 0x4000 are the weapon skills.
    enum BaseParam : uint32_t {
        kNationLevel = 1,
        kNationExperience = 2,
        kCounter = 4,
        kMark = 8,
        kFirstWeaponSkill = 64,
        kLastWeaponSkill = 0x4000,
    };
    // Place kinds of the item and robot stores.
    static constexpr int32_t kPlaceItemStore = 3;
    static constexpr int32_t kPlaceRobotStore = 4;
    static constexpr int32_t kPlaceAllItemStores = 5;
    static constexpr int32_t kPlaceAllRobotStores = 6;
    static constexpr int64_t kMaxMoney = 2000000000;
    static constexpr int64_t kMaxSecondMoney = 50000;

    // Free points and insurance start from the server's game settings.
    Hero();

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Hero); }
    size_t ByteSize() const override;
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    double GetBaseParam(uint32_t parameter) const override;
    double GetParam(uint32_t parameter) const override;
    void SetBaseParam(uint32_t parameter, double value, bool notify) override;
    void SetParam(uint32_t parameter, double value, bool notify) override;
    void FlushChanges() override;
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;
    std::vector<uint32_t>* GetContents(int32_t placeKind, int32_t subList) override;
    std::vector<uint32_t>* GetContentsAt(int32_t placeKind, int32_t subList) override;

    // The robot that holds the hero, null when none.
    Robot* GetRobot() const;
    // Ignored when negative while there are none; otherwise added (at least
    // 0 remain), and the hero parameters screen "ParamsHero", when open,
    // refreshes (event 2).
    void AddPremiumMinutes(int32_t minutes);

    const HeroStats& GetStats() const { return _stats; }
    // The skill and attribute record as it was, exactly and without
    // notification: for a preview that changed it through SetParam and must
    // leave no trace, whatever cap the previewed values gave.
    void PutBackAttributes(const HeroAttributes& attributes) { _stats.attributes = attributes; }
    uint32_t GetPremiumMinutes() const { return _premiumMinutes; }
    bool GetFlag() const { return _flag; }
    const std::string& GetText() const { return _text; }

private:
    // The robot gets a parameter with notify and announces it.
    void TellRobot(uint32_t parameter, double value, bool base);
    // The points per level: the server's value 6, low byte.
    uint32_t PointsPerLevel() const;
    int TakeOutOfStore(Entity* entity);
    int PutInStore(ItemPlace& place, Entity* entity);

    std::string _text;
    bool _flag = false;
    HeroStats _stats;
    uint32_t _premiumMinutes = 0;
    std::vector<uint32_t> _itemStore;
    std::map<int32_t, std::vector<uint32_t>> _itemStores;
    std::vector<uint32_t> _robotStore;
    std::map<int32_t, std::vector<uint32_t>> _robotStores;
    std::vector<uint32_t> _allStored;
};
