/*
 * Keeps one next-repeat time per key code, 0 while the key is up; out-of-range codes are ignored
 * on writes and read as up, or as 0.
 */
#include "game/ui/KeyRepeat.h"

#include "game/ui/DialogEvents.h"

namespace {

constexpr int32_t kLeftShift = 12;
constexpr int32_t kLeftCtrl = 14;
constexpr int32_t kLeftAlt = 16;

} // namespace

bool KeyRepeat::IsHeld(int32_t keyCode) const
{
    if (!Tracked(keyCode))
        return false;
    const bool down = _nextRepeat[keyCode] != 0;
    // The modifiers' left codes stand for both keys.
    if (keyCode == kLeftShift || keyCode == kLeftCtrl || keyCode == kLeftAlt)
        return down || _nextRepeat[keyCode + 1] != 0;
    return down;
}

void KeyRepeat::Track(uint32_t event, int32_t keyCode, int32_t clock)
{
    if (!Tracked(keyCode))
        return;
    // For example, a key down at clock 1000 with firstDelay 400 stores 1400; any other event, such
    // as a key up, stores 0.
    _nextRepeat[keyCode] = event == kEventKeyDown ? clock + firstDelay : 0;
}

int32_t KeyRepeat::NextRepeat(int32_t keyCode) const
{
    return Tracked(keyCode) ? _nextRepeat[keyCode] : 0;
}

void KeyRepeat::SetNextRepeat(int32_t keyCode, int32_t time)
{
    if (Tracked(keyCode))
        _nextRepeat[keyCode] = time;
}

void KeyRepeat::SetTiming(int32_t delay, int32_t period)
{
    // The values are only stored, so times already in the table keep the delay they were computed
    // with.
    firstDelay = delay;
    interval = period;
}
