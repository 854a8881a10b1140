#pragma once

#include "game/model/Order.h"

// A bystander: it stands, and at random intervals between the pause bounds
// (ticks) plays its idle animation.
class OrderStayAnim : public Order {
public:
    OrderStayAnim()
        : Order(kStayAnim)
    {
    }

    void CopyFrom(const Order& other) override;
    // From the person's tick counter on, plays "Dyn.Stay" (action 2) and
    // draws the next idle tick; until then "Stay" (action 1).
    void Update(Person& person) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    int32_t GetNextIdleTick() const { return _nextIdleTick; }
    int32_t GetPauseMin() const { return _pauseMin; }
    int32_t GetPauseMax() const { return _pauseMax; }
    void SetPause(int32_t minimum, int32_t maximum)
    {
        _pauseMin = minimum;
        _pauseMax = maximum;
    }

private:
    int32_t _nextIdleTick = 0;
    int32_t _pauseMin = 0;
    int32_t _pauseMax = 0;
};
