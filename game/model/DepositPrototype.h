#pragma once

#include "game/model/ActivePrototype.h"

// The template of a deposit.
class DepositPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kDeposit);

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    uint32_t GetDepositValue() const { return _depositValue; }

private:
    uint32_t _depositValue = 0;
};
