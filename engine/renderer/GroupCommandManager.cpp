/*
 * Recycles render-queue ids for the renderer. getGroupID pops the last released id, or asks the
 * renderer for a new queue, and marks the id in use; releaseGroupID clears that mark and stacks
 * the id for reuse.
 */
#include "engine/renderer/GroupCommandManager.h"

#include "engine/renderer/Renderer.h"

namespace engine {

GroupCommandManager::GroupCommandManager(Renderer* renderer)
    : _renderer(renderer)
{
}

GroupCommandManager::~GroupCommandManager() = default;

int32_t GroupCommandManager::getGroupID()
{
    int32_t groupID;
    if (!_releasedIDs.empty()) {
        groupID = _releasedIDs.back();
        _releasedIDs.pop_back();
    } else {
        groupID = _renderer->createRenderQueue();
    }
    // Marked in use whether the id is new or reused, so a later release of it is accepted exactly
    // once.
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int32_t groupID)
{
    // A second release would hand the same queue to two groups.
    auto it = _groupMapping.find(groupID);
    if (it == _groupMapping.end() || !it->second)
        return;
    it->second = false;
    _releasedIDs.push_back(groupID);
}

} // namespace engine
