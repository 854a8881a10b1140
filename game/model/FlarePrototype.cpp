#include "game/model/FlarePrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Flare.h"
#include "game/model/SequenceNumber.h"

namespace {

int32_t g_lastFlareNumber = 0;

} // namespace

FlarePrototype::FlarePrototype()
{
    SetFlags(GetFlags() | kFlagGlobal);
}

bool FlarePrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _flareValue);
    return true;
}

std::unique_ptr<Entity> FlarePrototype::CreateInstance() const
{
    // `new T`, not make_unique's `new T()`: every member has an initial
    // value of its own, and zero-filling the whole object first is wasted.
    return std::unique_ptr<Entity>(new Flare);
}

void FlarePrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    ObjectPrototype::ApplyTo(instance, argument);
    if (!instance.IsA(Kind::kFlare))
        return;
    auto& flare = static_cast<Flare&>(instance);
    flare.SetFlareValue(static_cast<int32_t>(_flareValue));
    flare.SetSequenceNumber(NextSequenceNumber(g_lastFlareNumber));
}

void FlarePrototype::ResetSequenceNumbers()
{
    g_lastFlareNumber = 0;
}
