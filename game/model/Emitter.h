#pragma once

#include "game/model/Object.h"

// An invisible spawner that keeps entities alive around itself.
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

    float GetAccumulator() const { return _accumulator; }
    int32_t GetTickCounter() const { return _tickCounter; }
    const int32_t* GetKeptValues() const { return _kept; }

private:
    float _accumulator = 0.0f;
    int32_t _tickCounter = 0;
    int32_t _kept[kKeptCount] = {0, -1, 0, 0, 100};
};
