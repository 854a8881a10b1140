/*
 * Slow path of model batching: merges an instance into its key's batch through the map, and
 * empties batches without removing them.
 */
#include "game/model/EntityWorld.h"

void EntityWorld::QueueInNewBatch(ModelInstance* instance)
{
    const BatchKey key{instance->model, instance->material, instance->variant};
    auto found = _batches.find(key);
    if (found == _batches.end()) {
        // A new key's batch starts as a copy of this instance, its transforms included.
        found = _batches.emplace(key, *instance).first;
    } else {
        found->second.transforms.append(instance->transforms.begin(), instance->transforms.end());
    }
    // A std::map entry keeps its address as others are added, so this pointer stays valid for the
    // fast path.
    _lastBatch = &found->second;
    _lastBatchKey = key;
}

void EntityWorld::EmptyModelBatches()
{
    for (auto& [key, batch] : _batches)
        batch.transforms.clear();
}
