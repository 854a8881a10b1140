/*
 * Holds what an emitter spawns and in which cycle; the prototype file fills it, and Emitter reads
 * it every tick.
 */
#pragma once

#include "game/model/ObjectPrototype.h"

// The template of an emitter: what it spawns, where and in which rhythm.
class EmitterPrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kEmitter);

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    uint32_t GetSpawnedPrototype() const { return _spawnedPrototype; }
    uint32_t GetSpawnRadius() const { return _spawnRadius; }
    uint32_t GetSecondRadius() const { return _secondRadius; }
    uint32_t GetMaxSpawns() const { return _maxSpawns; }
    // The periods are milliseconds, which Emitter turns into 40 ms ticks.
    float GetActivePeriod() const { return _activePeriod; }
    float GetPausePeriod() const { return _pausePeriod; }
    uint32_t GetSpawnsPerPeriod() const { return _spawnsPerPeriod; }
    // 0: unlimited.
    uint32_t GetCycles() const { return _cycles; }

private:
    uint32_t _spawnedPrototype = 0;
    uint32_t _spawnRadius = 200;
    uint32_t _secondRadius = 200;
    uint32_t _maxSpawns = 1;
    // With the defaults, 1 ms of activity rounds up to one tick and there is no pause, so an
    // emitter spawns one entity every tick while fewer than one lives.
    float _activePeriod = 1.0f;
    float _pausePeriod = 0.0f;
    uint32_t _spawnsPerPeriod = 1;
    uint32_t _cycles = 0;
};
