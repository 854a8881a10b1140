#pragma once

#include "game/model/ActivePrototype.h"

// The template of a quest.
class QuestPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kQuest);

    uint32_t KindCode() const override { return kCode; }
    // This class's own fields have no reader: a load cannot go past it.
    bool ReadFromFile(FileBuffer& file) override { return false; }
    std::unique_ptr<Entity> CreateInstance() const override;
};
