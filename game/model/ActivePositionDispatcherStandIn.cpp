/*
 * Keeps a world's global objects in a grid of cells laid over the bound layer grid, so that
 * rectangle queries visit only nearby cells and only the wanted categories. Bind sizes the cell
 * array from the grid. Add, Del and Move find a cell through CellIndex from the object's stored
 * position, create a cell when it is first needed, and Del frees it when it is empty. Every public
 * query funnels into Collect, which clamps the rectangle and appends the contents of the sets. Del
 * and Move locate the old cell from the object's current position, so that position must still be
 * the one the object was added under.
 */
#include "game/model/ActivePositionDispatcherStandIn.h"

#include "game/model/EntityPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/world/LayerGrid.h"

#include "engine/base/Log.h"

#include <algorithm>

void ActivePositionDispatcher::Bind(LayerGrid* grid)
{
    _grid = grid;
    // Every entry starts as a null pointer, and a cell is only allocated by the first Add or Move
    // into it; a null grid leaves no cells at all.
    _cells.clear();
    if (grid)
        _cells.resize(static_cast<size_t>(grid->GetCellsX()) * grid->GetCellsY());
}

void ActivePositionDispatcher::Clear()
{
    // The grid pointer stays bound, but with no cells CellIndex fails its size check and Collect
    // returns early, so later Adds are logged and queries find nothing until Bind runs again.
    _cells.clear();
    _cells.shrink_to_fit();
}

ActivePositionDispatcher::Category ActivePositionDispatcher::CategoryOf(const Object& object)
{
    switch (object.KindCode()) {
    case Kind::kActive:
        // An active without a prototype, or one whose prototype lacks the static flag, falls into
        // kOthers.
        return object.GetPrototype() && object.GetPrototype()->HasFlags(EntityPrototype::kFlagStatic) ? kStaticActives
                                                                                                      : kOthers;
    case Kind::kLocation:
        return kLocations;
    case Kind::kEmitter:
        return kEmitters;
    case Kind::kDeposit:
        return kDeposits;
    case Kind::kRobot:
        return kRobots;
    default:
        return kOthers;
    }
}

bool ActivePositionDispatcher::CellIndex(float x, float y, size_t& index) const
{
    if (!_grid)
        return false;
    const uint32_t size = _grid->GetCellSize();
    // The subtraction is unsigned, so a coordinate left of or below the origin wraps to a large
    // value that lands beyond the last column or row. For example, with origin 0 and cell size
    // 100, x = 250 gives column 2.
    const uint32_t column = (static_cast<uint32_t>(Entity::ParamToInt(x)) - static_cast<uint32_t>(_grid->GetOriginX())) / size;
    const uint32_t row = (static_cast<uint32_t>(Entity::ParamToInt(y)) - static_cast<uint32_t>(_grid->GetOriginY())) / size;
    if (column >= _grid->GetCellsX() || row >= _grid->GetCellsY())
        return false;
    index = column + static_cast<size_t>(row) * _grid->GetCellsX();
    // Guards against a grid whose geometry changed after Bind without the cell array being
    // resized.
    return index < _cells.size();
}

void ActivePositionDispatcher::Add(Object* object)
{
    size_t index = 0;
    const engine::Vec3& p = object->GetPosition();
    if (!CellIndex(p.x, p.y, index)) {
        engine::log("ActivePositionDispatcher: add outside the grid ignored (%s)", object->DebugString().c_str());
        return;
    }
    if (!_cells[index])
        _cells[index] = std::make_unique<Cell>();
    (*_cells[index])[CategoryOf(*object)].insert(object);
}

void ActivePositionDispatcher::Del(Object* object)
{
    size_t index = 0;
    const engine::Vec3& p = object->GetPosition();
    // The erase count is 0 when the object is not in the set for its category. That also happens
    // when the object's position or category changed since the Add.
    if (!CellIndex(p.x, p.y, index) || !_cells[index] || (*_cells[index])[CategoryOf(*object)].erase(object) == 0) {
        engine::log("ActivePositionDispatcher: delete of an object not held ignored (%s)",
                    object->DebugString().c_str());
        return;
    }
    const Cell& cell = *_cells[index];
    // The cell is freed only when all six sets are empty, so a query never visits a cell that
    // holds no objects.
    if (std::all_of(cell.begin(), cell.end(), [](const auto& set) { return set.empty(); }))
        _cells[index].reset();
}

void ActivePositionDispatcher::Move(Object* object, float x, float y)
{
    size_t from = 0;
    size_t to = 0;
    const engine::Vec3& p = object->GetPosition();
    const bool fromInside = CellIndex(p.x, p.y, from);
    const bool toInside = CellIndex(x, y, to);
    // Nothing happens within one cell, and an object that stays outside the grid is not tracked.
    if ((fromInside && toInside && from == to) || (!fromInside && !toInside))
        return;
    if (!toInside) {
        engine::log("ActivePositionDispatcher: move outside the grid ignored (%s)", object->DebugString().c_str());
        return;
    }
    // Del looks up the old cell from the stored position, which is why the caller must update the
    // position only after Move. If Del fails it logs, and the insert below still runs.
    if (fromInside)
        Del(object);
    if (!_cells[to])
        _cells[to] = std::make_unique<Cell>();
    (*_cells[to])[CategoryOf(*object)].insert(object);
}

void ActivePositionDispatcher::Collect(float x0, float y0, float x1, float y1,
                                       std::initializer_list<Category> categories, std::vector<Object*>& out) const
{
    if (!_grid)
        return;
    const float left = static_cast<float>(_grid->GetOriginX());
    const float bottom = static_cast<float>(_grid->GetOriginY());
    const float right = left + static_cast<float>(_grid->GetWidth());
    const float top = bottom + static_cast<float>(_grid->GetHeight());
    // A far edge exactly at the grid's end still counts as its last cell.
    const auto cellOf = [](float value, float origin, uint32_t size, uint32_t cells) {
        const uint32_t cell = static_cast<uint32_t>(value - origin) / size;
        return static_cast<size_t>(std::min(cell, cells - 1));
    };
    const uint32_t size = _grid->GetCellSize();
    const uint32_t cellsX = _grid->GetCellsX();
    const uint32_t cellsY = _grid->GetCellsY();
    // Skips a grid with no cells, and a cell array that is smaller than the grid's geometry.
    if (cellsX == 0 || cellsY == 0 || _cells.size() < static_cast<size_t>(cellsX) * cellsY)
        return;
    // Taking min and max lets the corners come in either order, and clamping keeps an edge that
    // lies outside the grid on its border cells.
    const size_t firstColumn = cellOf(std::clamp(std::min(x0, x1), left, right), left, size, cellsX);
    const size_t lastColumn = cellOf(std::clamp(std::max(x0, x1), left, right), left, size, cellsX);
    const size_t firstRow = cellOf(std::clamp(std::min(y0, y1), bottom, top), bottom, size, cellsY);
    const size_t lastRow = cellOf(std::clamp(std::max(y0, y1), bottom, top), bottom, size, cellsY);
    const size_t width = cellsX;
    for (size_t row = firstRow; row <= lastRow; ++row) {
        for (size_t column = firstColumn; column <= lastColumn; ++column) {
            const Cell* cell = _cells[column + row * width].get();
            if (!cell)
                continue;
            for (Category category : categories)
                out.insert(out.end(), (*cell)[category].begin(), (*cell)[category].end());
        }
    }
}

void ActivePositionDispatcher::CollectAll(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const
{
    Collect(x0, y0, x1, y1, {kStaticActives, kLocations, kEmitters, kDeposits, kRobots, kOthers}, out);
}

void ActivePositionDispatcher::CollectVisible(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const
{
    // Static actives and emitters are left out.
    Collect(x0, y0, x1, y1, {kLocations, kDeposits, kRobots, kOthers}, out);
}

void ActivePositionDispatcher::CollectLocations(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const
{
    Collect(x0, y0, x1, y1, {kLocations}, out);
}

void ActivePositionDispatcher::CollectStaticActives(float x0, float y0, float x1, float y1,
                                                    std::vector<Object*>& out) const
{
    Collect(x0, y0, x1, y1, {kStaticActives}, out);
}

void ActivePositionDispatcher::CollectDeposits(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const
{
    Collect(x0, y0, x1, y1, {kDeposits}, out);
}

void ActivePositionDispatcher::CollectRobots(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const
{
    Collect(x0, y0, x1, y1, {kRobots}, out);
}
