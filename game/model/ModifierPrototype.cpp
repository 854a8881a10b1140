/*
 * Reads a modifier template's bonus records after the entity template and makes Modifier
 * instances.
 */
#include "game/model/ModifierPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Modifier.h"

bool ModifierPrototype::ReadFromFile(FileBuffer& file)
{
    if (!EntityPrototype::ReadFromFile(file))
        return false;
    _bonuses.clear();
    uint32_t count = 0;
    ReadField(file, count);
    constexpr uint32_t kBonusBytes = 12;
    // Each record takes 12 bytes: parameter, kind and value, four bytes each.
    count = BoundCount(count, file, kBonusBytes);
    _bonuses.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A record cut short is dropped whole.
        if (file.GetRemaining() < kBonusBytes) {
            // Moving the cursor to the end keeps the leftover bytes from being read as anything
            // further.
            file.SetCursor(file.GetSize());
            break;
        }
        uint32_t parameter = 0;
        uint32_t kind = 0;
        ParamBonus bonus;
        ReadField(file, parameter);
        ReadField(file, kind);
        ReadField(file, bonus.value);
        bonus.parameter = static_cast<int32_t>(parameter);
        bonus.kind = static_cast<int32_t>(kind);
        // InsertBonus places each bonus at its ordered place rather than appending it.
        InsertBonus(_bonuses, bonus);
    }
    return true;
}

std::unique_ptr<Entity> ModifierPrototype::CreateInstance() const
{
    return std::make_unique<Modifier>();
}
