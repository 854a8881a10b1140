#pragma once

#include "game/model/PersonPrototype.h"

// The template of a hero.
class HeroPrototype : public PersonPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kHero);

    uint32_t KindCode() const override { return kCode; }
    // The person body, then one value the client carries unused.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    int32_t GetValue() const { return _value; }

private:
    int32_t _value = 0;
};
