#pragma once

#include "game/model/Object.h"
#include "game/model/ObserverEntity.h"

#include <memory>
#include <vector>

// An invisible spawner that keeps entities alive around itself: in the
// active part of its cycle it creates new ones at random cells around it,
// as long as fewer than its prototype's maximum live.
class Emitter : public Object {
public:
    static constexpr uint32_t kCode = Kind::kEmitter;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Emitter); }
    // Values of the passive file the client keeps without using them.
    static constexpr int kKeptCount = 5;

    // The object body, then the spawn accumulator, the tick counter and the
    // kept values; the file's spawn list is dropped (the spawns are made
    // anew).
    bool ReadFromFile(FileBuffer& file) override;
    // Tick: the spawn step while below the maximum; deleted: the watchers go,
    // the spawns stay; a watched spawn being destroyed is forgotten.
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // When the prototype says so.
    bool IsSheltered() const override;

    float GetAccumulator() const { return _accumulator; }
    int32_t GetTickCounter() const { return _tickCounter; }
    int32_t GetTotalSpawned() const { return _totalSpawned; }
    const std::vector<uint32_t>& GetSpawns() const { return _spawns; }
    const int32_t* GetKeptValues() const { return _kept; }

private:
    void SpawnStep();
    void Spawn(const class EmitterPrototype& prototype);
    void Forget(const Observer* watcher);

    std::vector<uint32_t> _spawns;
    // One per spawn, at the same position.
    std::vector<std::unique_ptr<ObserverEntity>> _watchers;
    int32_t _tickCounter = 0;
    float _accumulator = 0.0f;
    int32_t _totalSpawned = 0;
    int32_t _kept[kKeptCount] = {0, -1, 0, 0, 100};
};
