/*
 * Finds a shortest eight-way path between two cells inside a 61 by 61 window on the layer grid. A
 * breadth-first pass from the start writes each reached passable cell's step count (the start is
 * 1) into a per-thread window table, stopping when the target is taken off the queue. A walk back
 * from the target then repeatedly moves to the neighbour with the smallest nonzero count,
 * collecting cells until it reaches the start. Zero in the table means unvisited or blocked, which
 * is why counts start at 1.
 */
#include "game/world/GridPath.h"

#include "game/model/LayerGrid.h"

#include <array>
#include <deque>

namespace {

// Thirty cells on each side of the start plus the start's own row and column.
constexpr int32_t kWindowSide = 2 * kGridPathReach + 1;
// A cell counts as passable only when both bits are set.
constexpr uint32_t kPassable = LayerGrid::kGround | LayerGrid::kFree;

// One table per thread, cleared by each search: no allocation per search,
// and the sample server's thread may search beside the client's.
thread_local std::array<int32_t, kWindowSide * kWindowSide> t_distances;

bool InGrid(const LayerGrid& grid, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < grid.GetCellsX() && y < grid.GetCellsY();
}

bool Passable(const LayerGrid& grid, int64_t x, int64_t y)
{
    if (!InGrid(grid, x, y))
        return false;
    // Row-major index: column plus row times the row width.
    const uint32_t word = grid.GetCells()[static_cast<size_t>(x) + static_cast<size_t>(y) * grid.GetCellsX()];
    return (word & kPassable) == kPassable;
}

} // namespace

void FindGridPath(const LayerGrid& grid, GridCell from, GridCell to, std::vector<GridCell>& cells)
{
    cells.clear();
    const int64_t dx = to.x - from.x;
    const int64_t dy = to.y - from.y;
    // A target more than 30 cells away on either axis lies outside the window, so the path stays
    // empty.
    if (dx < -kGridPathReach || dx > kGridPathReach || dy < -kGridPathReach || dy > kGridPathReach)
        return;

    // Window coordinates: the start cell is (30, 30).
    const int64_t baseX = from.x - kGridPathReach;
    const int64_t baseY = from.y - kGridPathReach;
    auto& distances = t_distances;
    const auto slot = [&distances](int32_t wx, int32_t wy) -> int32_t& {
        return distances[static_cast<size_t>(wx + wy * kWindowSide)];
    };
    const auto inWindow = [](int32_t wx, int32_t wy) {
        return wx >= 0 && wy >= 0 && wx < kWindowSide && wy < kWindowSide;
    };
    const int32_t targetX = static_cast<int32_t>(dx) + kGridPathReach;
    const int32_t targetY = static_cast<int32_t>(dy) + kGridPathReach;

    struct Entry {
        int32_t x;
        int32_t y;
        int32_t distance;
    };
    constexpr int32_t kExpandX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int32_t kExpandY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

    // Cleared on every search because the table is reused by the thread.
    distances.fill(0);
    std::deque<Entry> queue;
    queue.push_back({kGridPathReach, kGridPathReach, 1});
    bool reached = false;
    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        // A cell can be queued more than once; only its first dequeue, which carries the smallest
        // distance, is written.
        if (slot(entry.x, entry.y) != 0)
            continue;
        const bool isStart = entry.x == kGridPathReach && entry.y == kGridPathReach;
        // The start is written even when its own cell is blocked, so a unit standing on a blocked
        // cell can still leave it.
        if (!isStart && !Passable(grid, baseX + entry.x, baseY + entry.y))
            continue;
        slot(entry.x, entry.y) = entry.distance;
        if (entry.x == targetX && entry.y == targetY) {
            reached = true;
            break;
        }
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t nx = entry.x + kExpandX[i];
            const int32_t ny = entry.y + kExpandY[i];
            if (inWindow(nx, ny) && InGrid(grid, baseX + nx, baseY + ny) && slot(nx, ny) == 0)
                queue.push_back({nx, ny, entry.distance + 1});
        }
    }
    if (!reached)
        return;

    constexpr int32_t kBackX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    constexpr int32_t kBackY[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    // Example: a target two cells diagonally away, at window (32, 32), gets 3 and (31, 31) gets 2;
    // the walk adds (32, 32), then (31, 31), then stops at the start.
    int32_t x = targetX;
    int32_t y = targetY;
    // The start holds 1, so the loop ends there without adding it.
    while (slot(x, y) != 1) {
        cells.push_back({baseX + x, baseY + y});
        int32_t best = slot(x, y);
        int32_t bestX = x;
        int32_t bestY = y;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t nx = x + kBackX[i];
            const int32_t ny = y + kBackY[i];
            if (!inWindow(nx, ny))
                continue;
            const int32_t value = slot(nx, ny);
            // Blocked and unvisited cells hold 0 and are skipped; on a tie the first neighbour in
            // the kBack order is kept.
            if (value != 0 && value < best) {
                best = value;
                bestX = nx;
                bestY = ny;
            }
        }
        // Every written cell but the start has a neighbour one step nearer.
        if (bestX == x && bestY == y)
            break;
        x = bestX;
        y = bestY;
    }
}
