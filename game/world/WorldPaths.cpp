// The world's queries over its layer grid and position grid: path finding,
// free cells, line tests, cell snapping, picking and rectangle queries.

#include "game/world/World.h"

#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"
#include "game/world/GridPath.h"
#include "game/world/GridSteps.h"
#include "game/render3d/ToolkitMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// A cell is passable only when both the ground and the free bits are set; either bit alone does
// not qualify.
constexpr uint32_t kPassable = LayerGrid::kGround | LayerGrid::kFree;
// Squared lengths below this are left unnormalised, so a zero vector is returned as it is instead
// of being divided by zero.
constexpr float kTinySquaredLength = 2e-37f;

struct Cell {
    uint32_t x = 0;
    uint32_t y = 0;
};

// Maps a world point to its cell as (coordinate minus grid origin) divided by cell size: with
// origin 1000 and size 100, x = 1250 gives column 2. The subtraction is unsigned, so a point
// before the origin wraps to a large index, not a negative one.
Cell CellOf(const LayerGrid& grid, const engine::Vec3& point)
{
    const uint32_t size = grid.GetCellSize();
    return {(static_cast<uint32_t>(Entity::ParamToInt(point.x)) - static_cast<uint32_t>(grid.GetOriginX())) / size,
            (static_cast<uint32_t>(Entity::ParamToInt(point.y)) - static_cast<uint32_t>(grid.GetOriginY())) / size};
}

bool InGrid(const LayerGrid& grid, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < grid.GetCellsX() && y < grid.GetCellsY();
}

// The cell's word; 0 (nothing set) outside the grid.
uint32_t CellWord(const LayerGrid& grid, int64_t x, int64_t y)
{
    if (!InGrid(grid, x, y))
        return 0;
    // Cells are stored row by row: with 10 columns, cell (3, 2) is entry 3 + 2 * 10 = 23.
    return grid.GetCells()[static_cast<size_t>(x) + static_cast<size_t>(y) * grid.GetCellsX()];
}

bool Passable(const LayerGrid& grid, int64_t x, int64_t y)
{
    return (CellWord(grid, x, y) & kPassable) == kPassable;
}

// The centre of a cell, also of one beside the grid.
engine::Vec3 CellCentre(const LayerGrid& grid, int64_t x, int64_t y, float z)
{
    const int64_t size = grid.GetCellSize();
    // The inverse of CellOf: with origin 1000 and size 100, column 2 gives 200 + 50 + 1000 = 1250;
    // an odd size rounds the half down.
    return {static_cast<float>(x * size + size / 2 + grid.GetOriginX()),
            static_cast<float>(y * size + size / 2 + grid.GetOriginY()), z};
}

// The horizontal direction from a to b, unit length unless it is too short
// to normalise.
engine::Vec3 HorizontalDirection(const engine::Vec3& a, const engine::Vec3& b)
{
    engine::Vec3 direction(b.x - a.x, b.y - a.y, 0.0f);
    const float squared = direction.x * direction.x + direction.y * direction.y;
    if (squared >= kTinySquaredLength) {
        const float length = std::sqrt(squared);
        direction.x /= length;
        direction.y /= length;
    }
    return direction;
}

} // namespace

// Snaps both ends to cells, lets FindGridPath choose the cells and appends each cell's centre at
// height 0; path is not cleared, so earlier entries stay in front.
void World::FindPath(const engine::Vec3& start, const engine::Vec3& target, std::vector<engine::Vec3>& path)
{
    const Cell from = CellOf(_layerGrid, start);
    const Cell to = CellOf(_layerGrid, target);
    std::vector<GridCell> cells;
    FindGridPath(_layerGrid, {from.x, from.y}, {to.x, to.y}, cells);
    for (const GridCell& cell : cells)
        path.push_back(CellCentre(_layerGrid, cell.x, cell.y, 0.0f));
}

int32_t World::GetGridDirection(const engine::Vec3& a, const engine::Vec3& b) const
{
    const Cell from = CellOf(_layerGrid, a);
    const Cell to = CellOf(_layerGrid, b);
    // The indices are widened before subtracting, so a target to the left or below gives a
    // negative difference.
    return GridDirectionOf(static_cast<int64_t>(to.x) - from.x, static_cast<int64_t>(to.y) - from.y);
}

// Tries the first n spiral steps around the point's cell. With needClearLine, a first pass also
// wants IsLineClear to reach the cell, and a second pass takes any passable cell. The point then
// moves to the centre of the last cell examined (the found one, else spiral step n - 1), keeping
// its z.
bool World::FindFreeCellNear(engine::Vec3& point, int32_t n, bool needClearLine)
{
    if (n <= 0)
        return false;
    const Cell centre = CellOf(_layerGrid, point);
    int64_t lastX = 0;
    int64_t lastY = 0;
    // Records each examined cell in lastX and lastY, which the final move reads.
    const auto examine = [&](int32_t step) {
        int32_t dx = 0;
        int32_t dy = 0;
        SpiralOffset(step, dx, dy);
        lastX = static_cast<int64_t>(centre.x) + dx;
        lastY = static_cast<int64_t>(centre.y) + dy;
        return Passable(_layerGrid, lastX, lastY);
    };
    bool found = false;
    for (int32_t i = 0; i < n && !found; ++i) {
        if (!examine(i))
            continue;
        if (!needClearLine)
            found = true;
        else {
            engine::Vec3 sample;
            // Samples every 50 units, the first at 100 units from the point.
            found = IsLineClear(point, CellCentre(_layerGrid, lastX, lastY, point.z), sample, 50.0f, 100.0f);
        }
    }
    if (!found && needClearLine) {
        for (int32_t i = 0; i < n && !found; ++i)
            found = examine(i);
    }
    const engine::Vec3 moved = CellCentre(_layerGrid, lastX, lastY, point.z);
    point.x = moved.x;
    point.y = moved.y;
    return found;
}

// Steps samples from start towards target in the ground plane and requires kClearLine in each new
// cell a sample enters. It succeeds at the first sample in the target's cell. out is left at the
// last sample, or at start on an early return.
bool World::IsLineClear(const engine::Vec3& start, const engine::Vec3& target, engine::Vec3& out, float step,
                        float firstDistance)
{
    out = start;
    // The negated test also rejects a NaN step.
    if (!(step > 0.0f))
        return false;
    const engine::Vec3 direction = HorizontalDirection(start, target);
    const Cell from = CellOf(_layerGrid, start);
    const Cell to = CellOf(_layerGrid, target);
    if (!InGrid(_layerGrid, from.x, from.y) || !InGrid(_layerGrid, to.x, to.y))
        return false;
    if (from.x == to.x && from.y == to.y)
        return true;
    Cell previous = from;
    for (float s = firstDistance;; s += step) {
        out = {start.x + s * direction.x, start.y + s * direction.y, start.z};
        const Cell here = CellOf(_layerGrid, out);
        if (!InGrid(_layerGrid, here.x, here.y))
            return false;
        // Only a change of cell is tested, so the start cell never needs the clear-line bit.
        if (here.x != previous.x || here.y != previous.y) {
            if ((CellWord(_layerGrid, here.x, here.y) & LayerGrid::kClearLine) == 0)
                return false;
            if (here.x == to.x && here.y == to.y)
                return true;
        }
        previous = here;
        // A step too small to move the sample would march forever.
        if (s + step == s)
            return false;
    }
}

void World::SnapToGridCell(const engine::Vec3& point, engine::Vec3& out) const
{
    const Cell cell = CellOf(_layerGrid, point);
    out = CellCentre(_layerGrid, cell.x, cell.y, point.z);
}

// Casts a ray from start towards end against the robots collected in the segment's ground
// rectangle, each a box of its prototype's size placed by its axes and position. Hits go into hits
// nearest first; the nearest entry distance is returned, or 0 without a hit.
float World::PickObject(const engine::Vec3& start, const engine::Vec3& end, std::vector<Object*>& hits)
{
    engine::Vec3 direction = end - start;
    const float squared = direction.dot(direction);
    if (squared >= kTinySquaredLength)
        direction = direction * (1.0f / std::sqrt(squared));

    std::vector<Object*> candidates;
    _activePositions.CollectRobots(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                                   std::max(start.y, end.y), candidates);

    struct Hit {
        float t;
        Object* object;
    };
    std::vector<Hit> found;
    for (Object* object : candidates) {
        const ObjectPrototype* prototype = object->GetObjectPrototype();
        if (!prototype)
            continue;
        const engine::Vec3 half = prototype->GetSize() * 0.5f;
        const Object::Axes& axes = object->GetAxes();
        const engine::Vec3 position = object->GetAbsolutePosition();
        float matrix[16];
        Matrix4FromAxes(&axes.x.x, &axes.y.x, &axes.z.x, &position.x, matrix);
        float inverse[16];
        // In the box's own frame the oriented box becomes an axis-aligned one centred at the
        // origin, so a slab test per axis suffices.
        AffineInverse(matrix, inverse);
        float origin[3];
        float along[3];
        for (int row = 0; row < 3; ++row) {
            origin[row] = inverse[row] * start.x + inverse[4 + row] * start.y + inverse[8 + row] * start.z
                + inverse[12 + row];
            along[row] = inverse[row] * direction.x + inverse[4 + row] * direction.y + inverse[8 + row] * direction.z;
        }
        const float extent[3] = {half.x, half.y, half.z};
        float entry = -FLT_MAX;
        float exit = FLT_MAX;
        bool missed = false;
        for (int axis = 0; axis < 3 && !missed; ++axis) {
            const float h = extent[axis];
            if (along[axis] == 0.0f) {
                // Half-open, so that a ray along a shared face hits one box.
                missed = origin[axis] < -h || origin[axis] >= h;
                continue;
            }
            // Slab test: with origin -5, direction 1 and half-size 2, the ray is inside this axis
            // from t = 3 to t = 7; entry keeps the largest start and exit the smallest end over
            // the axes.
            float t0 = (-h - origin[axis]) / along[axis];
            float t1 = (h - origin[axis]) / along[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            entry = std::max(entry, t0);
            exit = std::min(exit, t1);
        }
        // A positive entry skips boxes that lie behind the start or contain it.
        if (!missed && entry > 0.0f && entry < exit)
            found.push_back({entry, object});
    }
    std::stable_sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    hits.clear();
    for (const Hit& hit : found)
        hits.push_back(hit.object);
    return found.empty() ? 0.0f : found.front().t;
}

size_t World::GetActivesInRect(const engine::Vec3& lower, const engine::Vec3& upper, std::vector<Object*>& out) const
{
    _activePositions.CollectAll(lower.x, lower.y, upper.x, upper.y, out);
    return out.size();
}
