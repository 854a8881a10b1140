#pragma once

#include "game/model/Active.h"
#include "game/model/Order.h"

#include <memory>

// What a person is doing; copied as a whole. The meaning of the values
// depends on the kind.
struct PersonAction {
    enum Kind : int32_t {
        kStand = 1,
        kDynamicStand = 2,
        kMove = 3,
        kShoot = 5,
        kDie = 6,
        kKeepWalking = 7,
    };

    int32_t kind = kStand;
    // Move: target x, y, z and the acceleration, then the current speed.
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float e = 0.0f;
    float f = 0.0f;
    float g = 0.0f;
};

// A unit that moves, turns, shoots and follows its order.
class Person : public Active {
public:
    static constexpr uint32_t kCode = Kind::kPerson;

    Person();
    ~Person() override;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Person); }
    // The active body, then (not for a hero) the order's kind and body; the
    // previous order is deleted first.
    bool ReadFromFile(FileBuffer& file) override;

    Order& GetOrder() { return *_order; }
    const Order& GetOrder() const { return *_order; }
    // Replaces the order.
    void SetOrder(std::unique_ptr<Order> order);

    const PersonAction& GetAction() const { return _action; }
    // Takes the record; stand, dynamic stand and keep walking start their
    // animations ("Stay", "Dyn.Stay", "Walk").
    void SetAction(const PersonAction& action);
    // The same with a bare record of the kind.
    void SetActionKind(int32_t kind);

private:
    std::unique_ptr<Order> _order;
    PersonAction _action;
};
