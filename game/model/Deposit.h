#pragma once

#include "game/model/Active.h"

#include <memory>
#include <string>

class TextLabel;

// A mineable resource source that shows its remaining amount to a player's
// robot nearby.
class Deposit : public Active {
public:
    static constexpr uint32_t kCode = Kind::kDeposit;
    static constexpr uint32_t kParamAmount = 4;
    // The label shows to a player's robot closer than this (in x and y).
    static constexpr float kLabelDistance = 3000.0f;
    // How far above the deposit the label stands.
    static constexpr float kLabelHeight = 200.0f;

    Deposit();
    ~Deposit() override;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Deposit); }

    // 4 the amount, besides the active's durability and nation.
    double GetParam(uint32_t parameter) const override;
    // The amount never exceeds the capacity.
    void SetParam(uint32_t parameter, double value, bool notify) override;
    // The active part, then the capacity and the amount.
    bool ReadFromStream(netkit::BitStream& stream) override;
    // "<name> <amount>/<capacity>", centred over the deposit.
    void UpdateOverlay(intptr_t argument) override;
    // Into world render layer 1 while the player's robot stands near.
    void BuildOverlay() override;

    int32_t GetCapacity() const { return _capacity; }
    void SetCapacity(int32_t capacity) { _capacity = capacity; }
    int32_t GetAmount() const { return _amount; }
    const std::string& GetLabelText() const { return _labelText; }
    // Whether the last BuildOverlay drew the label.
    bool IsLabelDrawn() const { return _labelDrawn; }

private:
    int32_t _capacity = 0;
    int32_t _word = 0;
    int32_t _amount = 0;
    std::unique_ptr<TextLabel> _label;
    std::string _labelText;
    bool _labelDrawn = false;
};
