/*
 * Base Entity: an out-of-line destructor and a handler that answers -1 to every event.
 */
#include "game/model/EntityStandIn.h"

Entity::~Entity() = default;

int Entity::HandleEvent(int, intptr_t, intptr_t)
{
    return -1;
}
