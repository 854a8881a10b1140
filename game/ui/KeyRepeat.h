#pragma once

#include <array>
#include <cstdint>

// Which keys are down and when each repeats next (client clock, ms; 0 while
// the key is up), for the engine's key codes 0 to 165.
class KeyRepeat {
public:
    static constexpr int32_t kKeyCount = 166;

    // Whether the key is down; 12, 14 and 16 stand for either Shift, Ctrl or
    // Alt key.
    bool IsHeld(int32_t keyCode) const;
    // A key down starts the first delay, any other event ends the key.
    void Track(uint32_t event, int32_t keyCode, int32_t clock);
    int32_t NextRepeat(int32_t keyCode) const;
    void SetNextRepeat(int32_t keyCode, int32_t time);
    void SetTiming(int32_t firstDelay, int32_t interval);

    int32_t interval = 100;
    int32_t firstDelay = 400;

private:
    static bool Tracked(int32_t keyCode) { return keyCode >= 0 && keyCode < kKeyCount; }

    std::array<int32_t, kKeyCount> _nextRepeat{};
};
