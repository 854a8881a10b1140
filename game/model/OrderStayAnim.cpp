/*
 * Runs a bystander's idle loop on the person's tick counter. Each update plays the plain stay
 * animation until the stored idle tick is reached, then plays the dynamic one once and draws a new
 * idle tick a random pause later.
 */
#include "game/model/OrderStayAnim.h"

#include "game/base/RandomRange.h"
#include "game/model/AnimationList.h"
#include "game/model/FileFields.h"
#include "game/model/OrderXml.h"
#include "game/model/Person.h"

void OrderStayAnim::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderStayAnim*>(&other)) {
        _nextIdleTick = same->_nextIdleTick;
        _pauseMin = same->_pauseMin;
        _pauseMax = same->_pauseMax;
    }
}

void OrderStayAnim::Update(Person& person)
{
    const int64_t tick = person.GetTickCounter();
    int32_t animation = Animation::kStay;
    int32_t action = PersonAction::kStand;
    if (tick >= _nextIdleTick) {
        // Example: with pause bounds 100 and 300 and a draw of 16383, the pause is 200 * 16383 /
        // 32767 + 100, about 199.997, which Entity::ParamToInt turns into the step added to the
        // tick.
        const int draw = RandomDraw();
        // Single precision, as the pause has always been drawn.
        const float pause = static_cast<float>(_pauseMax - _pauseMin) * static_cast<float>(draw) / 32767.0f
                            + static_cast<float>(_pauseMin);
        // The next idle tick is held in 32 bits, so the 64-bit sum is cut to int32.
        _nextIdleTick = static_cast<int32_t>(tick + Entity::ParamToInt(pause));
        animation = Animation::kDynStay;
        action = PersonAction::kDynamicStand;
    }
    person.PlayAnimation(animation);
    person.SetActionKind(action);
}

void OrderStayAnim::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    ReadField(file, _nextIdleTick);
    ReadField(file, _pauseMin);
    ReadField(file, _pauseMax);
}

void OrderStayAnim::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _nextIdleTick = ReadOrderChildInt(element, "Counter", "Value");
    _pauseMin = ReadOrderChildInt(element, "Pause", "Min");
    _pauseMax = ReadOrderChildInt(element, "Pause", "Max");
}

void OrderStayAnim::Reset(int32_t kind)
{
    Order::Reset(kind);
    _nextIdleTick = 0;
    _pauseMin = 0;
    _pauseMax = 0;
}
