/*
 * Maps between direction codes and one-cell steps on the layer grid, and walks a square spiral
 * outward from a cell.
 */
#include "game/world/GridSteps.h"

namespace {

constexpr int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

} // namespace

int32_t GridDirectionOf(int64_t dx, int64_t dy)
{
    for (int32_t code = 0; code < 8; ++code) {
        // Matching against the table also rejects (0, 0) and any step longer than one cell.
        if (kStepX[code] == dx && kStepY[code] == dy)
            return code;
    }
    return kNoGridDirection;
}

void GridStep(int32_t& cellX, int32_t& cellY, int32_t code)
{
    // Out-of-range codes, including kNoGridDirection, leave the cell unchanged.
    if (code < 0 || code > 7)
        return;
    cellX += kStepX[code];
    cellY += kStepY[code];
}

void SpiralOffset(int32_t step, int32_t& dx, int32_t& dy)
{
    constexpr int32_t kRunX[4] = {1, 0, -1, 0};
    constexpr int32_t kRunY[4] = {0, -1, 0, 1};
    dx = 0;
    dy = 0;
    int32_t left = step;
    // Two runs of each length; the direction turns after every run.
    for (int32_t run = 0; left > 0; ++run) {
        // Example: step 3 takes 1 toward +x, 1 toward -y, then 1 of the next run's 2 toward -x,
        // ending at (0, -1).
        const int32_t length = run / 2 + 1;
        const int32_t taken = left < length ? left : length;
        dx += kRunX[run % 4] * taken;
        dy += kRunY[run % 4] * taken;
        left -= taken;
    }
}
