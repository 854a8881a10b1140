#pragma once

#include "game/model/EntityPrototype.h"

// The template of a modifier: its ordered bonuses.
class ModifierPrototype : public EntityPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kModifier);

    uint32_t KindCode() const override { return kCode; }
    // This class's own fields have no reader: a load cannot go past it.
    bool ReadFromFile(FileBuffer& file) override { return false; }
    std::unique_ptr<Entity> CreateInstance() const override;
};
