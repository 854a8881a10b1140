#pragma once

#include "game/model/EntityPrototype.h"
#include "game/model/ParamBonus.h"

#include <vector>

// The template of a modifier: its ordered bonuses.
class ModifierPrototype : public EntityPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kModifier);

    uint32_t KindCode() const override { return kCode; }
    // The entity body, then a count and the bonuses (parameter, kind,
    // value), each put at its ordered place; the list is emptied first.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    const std::vector<ParamBonus>& GetBonuses() const { return _bonuses; }

private:
    std::vector<ParamBonus> _bonuses;
};
