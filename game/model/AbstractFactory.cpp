/*
 * Keeps one process-wide factory, created lazily, that owns the prototype store and turns kind
 * codes into new prototypes with their defaults. GetInstance creates the factory on the first
 * call. DestroyInstance deletes it together with the store it owns and clears the pointer, so a
 * later GetInstance builds a fresh, empty one. GetPrototypesManager creates the store on its first
 * call. CreatePrototype maps each prototype class's kCode to a new object of that class.
 */
#include "game/model/AbstractFactory.h"

#include "game/model/ActivePrototype.h"
#include "game/model/DepositPrototype.h"
#include "game/model/EffectPrototype.h"
#include "game/model/EmitterPrototype.h"
#include "game/model/FlarePrototype.h"
#include "game/model/GroupPrototype.h"
#include "game/model/HeroPrototype.h"
#include "game/model/ItemPrototype.h"
#include "game/model/LightPrototype.h"
#include "game/model/LocationPrototype.h"
#include "game/model/ModifierPrototype.h"
#include "game/model/ObjectCompositePrototype.h"
#include "game/model/PersonPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/QuestPrototype.h"
#include "game/model/RobotPrototype.h"

namespace {

AbstractFactory* g_factory = nullptr;

template <typename T>
std::unique_ptr<EntityPrototype> Make()
{
    // Returned as the base unique_ptr, so every case of the switch has the same return type.
    return std::make_unique<T>();
}

} // namespace

AbstractFactory& AbstractFactory::GetInstance()
{
    if (!g_factory)
        g_factory = new AbstractFactory;
    return *g_factory;
}

void AbstractFactory::DestroyInstance()
{
    // Deleting null does nothing, so calling DestroyInstance twice, or before GetInstance, is
    // harmless.
    delete g_factory;
    g_factory = nullptr;
}

// Defined here, where PrototypesManager is a complete type, because the unique_ptr member needs
// the full type to delete the store.
AbstractFactory::~AbstractFactory() = default;

PrototypesManager& AbstractFactory::GetPrototypesManager()
{
    if (!_prototypes)
        _prototypes = std::make_unique<PrototypesManager>();
    return *_prototypes;
}

std::unique_ptr<EntityPrototype> AbstractFactory::CreatePrototype(uint32_t code) const
{
    // Case labels must be distinct, so two classes with the same kCode would fail to compile.
    switch (code) {
    case EntityPrototype::kCode: return Make<EntityPrototype>();
    case ObjectPrototype::kCode: return Make<ObjectPrototype>();
    case ActivePrototype::kCode: return Make<ActivePrototype>();
    case PersonPrototype::kCode: return Make<PersonPrototype>();
    case HeroPrototype::kCode: return Make<HeroPrototype>();
    case RobotPrototype::kCode: return Make<RobotPrototype>();
    case GroupPrototype::kCode: return Make<GroupPrototype>();
    case DepositPrototype::kCode: return Make<DepositPrototype>();
    case ItemPrototype::kCode: return Make<ItemPrototype>();
    case LocationPrototype::kCode: return Make<LocationPrototype>();
    case QuestPrototype::kCode: return Make<QuestPrototype>();
    case FlarePrototype::kCode: return Make<FlarePrototype>();
    case EffectPrototype::kCode: return Make<EffectPrototype>();
    case LightPrototype::kCode: return Make<LightPrototype>();
    case EmitterPrototype::kCode: return Make<EmitterPrototype>();
    case ObjectCompositePrototype::kCode: return Make<ObjectCompositePrototype>();
    case ModifierPrototype::kCode: return Make<ModifierPrototype>();
    // Unknown codes give null, which callers must check before use.
    default: return nullptr;
    }
}
