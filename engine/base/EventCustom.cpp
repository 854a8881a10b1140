/*
 * Builds a custom-typed event whose name the dispatcher uses as the listener id.
 */
#include "engine/base/EventCustom.h"

namespace engine {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM)
    , _eventName(eventName)
{
}

EventCustom::~EventCustom() = default;

} // namespace engine
