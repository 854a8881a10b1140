#pragma once

#include <cstdint>

// Entities, prototypes and dialog widgets name their class by a kind code:
// one hexadecimal digit per level of the class tree, most significant first,
// zeros below the class's own level. "X is a C" is a range test on the codes.
namespace Kind {

constexpr uint32_t kEntity = 0x20000000;
constexpr uint32_t kObject = 0x21000000;
constexpr uint32_t kModifier = 0x22000000;
constexpr uint32_t kActive = 0x21100000;
constexpr uint32_t kFlare = 0x21200000;
constexpr uint32_t kEffect = 0x21300000;
constexpr uint32_t kLight = 0x21400000;
constexpr uint32_t kEmitter = 0x21500000;
constexpr uint32_t kObjectComposite = 0x21600000;
constexpr uint32_t kPerson = 0x21110000;
constexpr uint32_t kGroup = 0x21120000;
constexpr uint32_t kDeposit = 0x21130000;
constexpr uint32_t kItem = 0x21140000;
constexpr uint32_t kLocation = 0x21150000;
constexpr uint32_t kQuest = 0x21160000;
constexpr uint32_t kHero = 0x21111000;
constexpr uint32_t kRobot = 0x21112000;

// A prototype class has its instance class's code with 1 as first digit.
constexpr uint32_t kPrototypeOffset = 0x10000000;

constexpr uint32_t ToPrototype(uint32_t instanceCode)
{
    return instanceCode - kPrototypeOffset;
}

// 16 to the power of the number of zero digits below the class's level.
constexpr uint32_t Width(uint32_t code)
{
    uint32_t width = 0x10000000;
    while (width > 1 && (code & (width - 1)) != 0)
        width >>= 4;
    return width;
}

// Whether a code lies in the range of the class whose code is classCode.
constexpr bool IsA(uint32_t code, uint32_t classCode)
{
    return code - classCode < Width(classCode);
}

} // namespace Kind
