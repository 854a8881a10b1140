#pragma once

#include <cstdint>

// Direction codes between a layer-grid cell and its eight neighbours:
// 0 is +y, then clockwise seen from above (1 is +x +y, 2 is +x, ... 7 is
// -x +y); 8 means "not a neighbour", the same cell included.
inline constexpr int32_t kNoGridDirection = 8;

// The code of the step (dx, dy); 8 unless both lie in -1 .. 1 and not both 0.
int32_t GridDirectionOf(int64_t dx, int64_t dy);

// Moves a cell one step in the direction of the code; codes outside 0 .. 7
// leave it where it is. The update handlers follow a unit's moves with it.
void GridStep(int32_t& cellX, int32_t& cellY, int32_t code);

// Step i of the square spiral around a cell: runs of 1, 1, 2, 2, 3, 3, ...
// cells towards +x, -y, -x, +y in turn; step 0 is the cell itself.
void SpiralOffset(int32_t step, int32_t& dx, int32_t& dy);
