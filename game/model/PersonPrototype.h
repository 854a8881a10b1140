#pragma once

#include "game/model/ActivePrototype.h"

#include <memory>

class Order;

// The template of a person: its speed, what it carries attached and the
// order every instance starts with.
class PersonPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kPerson);

    PersonPrototype();
    ~PersonPrototype() override;

    uint32_t KindCode() const override { return kCode; }
    // The active body, then speed, attachment id, order kind and the
    // order's body; the template is replaced even by a short file.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // The active's start values, the animation frame kept, standing, and
    // the order copied from the template.
    void ApplyTo(Entity& instance, intptr_t argument) const override;

    float GetSpeed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    int32_t GetAttachment() const { return _attachment; }
    void SetAttachment(int32_t id) { _attachment = id; }
    const Order& GetOrderTemplate() const { return *_order; }

private:
    float _speed = 0.0f;
    int32_t _attachment = 0;
    std::unique_ptr<Order> _order;
};
