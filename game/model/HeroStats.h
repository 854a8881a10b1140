#pragma once

#include <cstdint>
#include <map>

// The four 16-bit attributes, five skills and the weapon skills of a hero.
struct HeroAttributes {
    // The attribute cap, and the cap once raised.
    static constexpr uint16_t kCap = 255;
    static constexpr uint16_t kRaisedCap = 300;

    uint8_t precision = 0;
    uint8_t extraction = 0;
    uint8_t trade = 0;
    uint8_t engineering = 0;
    uint8_t weapon = 0;
    uint16_t shield = 0;
    uint16_t armour = 0;
    uint16_t hold = 0;
    uint16_t energy = 0;
    // Weapon-skill key (0-8) to experience.
    std::map<uint8_t, float> weaponSkills;

    // Once any attribute exceeds 255, or all four equal 255.
    bool IsCapRaised() const;
    uint16_t Cap() const { return IsCapRaised() ? kRaisedCap : kCap; }
};

// A hero's progress and purse, copied as one block.
struct HeroStats {
    static constexpr uint8_t kMaxLevel = 181;

    uint8_t level = 1;
    float experience = 0.0f;
    float nextLevelExperience = 42.0f;
    uint8_t nationLevel = 1;
    float nationExperience = 0.0f;
    uint8_t freePoints = 0;
    int32_t crime = 0;
    int32_t money = 0;
    int32_t secondMoney = 0;
    HeroAttributes attributes;
    uint8_t insurance = 70;
    uint8_t mark = 0;
    uint32_t reserved[4] = {};
    uint32_t counter = 0;
};

// The experience table: T[0..180].
constexpr int kLevelTableSize = 181;
float HeroLevelThreshold(int level);
// The first level i of 1..180 with experience below T[i], else 181.
int HeroLevelForExperience(double experience);
