/*
 * Reads a person template from the prototype file and stamps it onto new Person entities. ApplyTo
 * copies the stored order into each instance, so the order a person starts with is whichever one
 * ReadFromFile last built.
 */
#include "game/model/PersonPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Order.h"
#include "game/model/Person.h"

// The template starts with a plain order, so ApplyTo has an order to copy even when no file was
// read.
PersonPrototype::PersonPrototype()
    : _order(Order::Create(Order::kPlain))
{
}

PersonPrototype::~PersonPrototype() = default;

bool PersonPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    ReadField(file, _speed);
    ReadField(file, _attachment);
    uint32_t kind = Order::kPlain;
    ReadField(file, kind);
    // The order is rebuilt from the kind just read, and that kind's own reader reads its body. If
    // the kind cannot be read, it stays kPlain.
    _order = Order::Create(static_cast<int32_t>(kind));
    _order->ReadFromFile(file);
    return true;
}

std::unique_ptr<Entity> PersonPrototype::CreateInstance() const
{
    return std::make_unique<Person>();
}

void PersonPrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    ActivePrototype::ApplyTo(instance, argument);
    // An instance that is not a person keeps only the active's start values.
    if (!instance.IsA(Kind::kPerson))
        return;
    auto& person = static_cast<Person&>(instance);
    person.KeepFrame();
    person.PlayAnimation(Animation::kStay);
    person.SetActionKind(PersonAction::kStand);
    person.SetOrderFrom(*_order);
}
