#pragma once

#include "game/model/ActivePrototype.h"

// The template of a quest.
class QuestPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kQuest);

    uint32_t KindCode() const override { return kCode; }
    // The active body, then one value.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    int32_t GetValue() const { return _value; }

private:
    int32_t _value = 0;
};
