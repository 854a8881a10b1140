#pragma once

#include <cstdint>
#include <vector>

class LayerGrid;

// A cell of the layer grid, also one beside it.
struct GridCell {
    int64_t x = 0;
    int64_t y = 0;
};

// How far a path may reach from its start, in cells along each axis: the
// search window is 61 by 61 cells round the start.
inline constexpr int32_t kGridPathReach = 30;

// Breadth first over the passable cells (ground and free) of the window round
// `from`, neighbours taken in a fixed order, the way back through the nearest
// neighbour in another: the client walks this path, and a server that walks
// the client's robot follows the same cells. Fills `cells` from the target
// back towards the start, the start left out; empty when the target lies
// outside the window or cannot be reached. Any thread: each has its own
// distance table.
void FindGridPath(const LayerGrid& grid, GridCell from, GridCell to, std::vector<GridCell>& cells);
