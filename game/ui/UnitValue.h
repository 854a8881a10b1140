#pragma once

// Value widgets (sliders, progress bars, list scrolls) hold a float from 0
// to 1: everything outside lands inside, and NaN gives 0, so that no NaN
// reaches a position or an integer conversion.
inline float ClampUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}
