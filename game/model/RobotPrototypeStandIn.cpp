/*
 * Keeps robot case and level per prototype id in one function-local static map, made on first use.
 * Setting an id overwrites its earlier pair, and clearing empties every record.
 */
#include "game/model/RobotPrototypeStandIn.h"

#include "game/model/RobotPrototype.h"

#include <map>
#include <utility>

namespace {

std::map<int32_t, std::pair<int32_t, int32_t>>& fields()
{
    static std::map<int32_t, std::pair<int32_t, int32_t>> s_fields;
    return s_fields;
}

const std::pair<int32_t, int32_t>* find(const RobotPrototype& prototype)
{
    auto found = fields().find(prototype.GetId());
    return found == fields().end() ? nullptr : &found->second;
}

} // namespace

int32_t GetRobotCase(const RobotPrototype& prototype)
{
    const auto* record = find(prototype);
    // An id with no record reads 0 for both fields.
    return record ? record->first : 0;
}

int32_t GetRobotLevel(const RobotPrototype& prototype)
{
    const auto* record = find(prototype);
    return record ? record->second : 0;
}

void SetRobotPrototypeFields(int32_t prototypeId, int32_t robotCase, int32_t level)
{
    // Only the low byte of the level is kept, so a level of 300 is stored as 44.
    fields()[prototypeId] = {robotCase, level & 0xFF};
}

void ClearRobotPrototypeFields()
{
    fields().clear();
}
