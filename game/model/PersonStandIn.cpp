/*
 * Both calls do nothing: building makes no model, and the lookup is always null.
 */
#include "game/model/PersonStandIn.h"

#include "game/model/Person.h"

void PersonBuildModel(Person&, bool)
{
}

const ModelInstance* PersonGetOwnModel(const Person&)
{
    return nullptr;
}
