#include "game/model/Person.h"

#include "game/model/AnimationList.h"
#include "game/model/FileFields.h"

Person::Person()
    : _order(std::make_unique<Order>())
{
}

Person::~Person() = default;

bool Person::ReadFromFile(FileBuffer& file)
{
    const bool usable = Active::ReadFromFile(file);
    if (IsA(Kind::kHero))
        return usable;
    uint32_t kind = Order::kPlain;
    ReadField(file, kind);
    _order.reset();
    _order = Order::Create(static_cast<int32_t>(kind));
    _order->ReadFromFile(file);
    return usable;
}

void Person::SetOrder(std::unique_ptr<Order> order)
{
    _order = order ? std::move(order) : std::make_unique<Order>();
}

void Person::SetAction(const PersonAction& action)
{
    _action = action;
    switch (action.kind) {
    case PersonAction::kStand:
        PlayAnimation(Animation::kStay);
        break;
    case PersonAction::kDynamicStand:
        PlayAnimation(Animation::kDynStay);
        break;
    case PersonAction::kKeepWalking:
        PlayAnimation(Animation::kWalk);
        break;
    default:
        break;
    }
}

void Person::SetActionKind(int32_t kind)
{
    PersonAction action;
    action.kind = kind;
    SetAction(action);
}
