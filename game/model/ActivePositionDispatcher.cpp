/*
 * Keeps a spatial index of objects over the cells of a bound LayerGrid. Each cell is allocated on
 * first use and holds one set per category. A set stores a single pointer inline, or a sorted
 * vector once it holds two or more. Add, Del and Move find the cell from the object's current
 * position, so Del must come before the position changes and Move before the new position is
 * stored. The Collect functions append the objects of a rectangle of cells for the chosen
 * categories.
 */
#include "game/model/ActivePositionDispatcher.h"

#include "game/model/EntityPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/LayerGrid.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>

void ActivePositionDispatcher::Bind(LayerGrid* grid)
{
    // Binding drops every entry of the previous grid. A null grid leaves a table with no cells.
    _grid = grid;
    // A table of its own size: one entry per cell the grid read, and none
    // kept from a grid bound before.
    const size_t cells = grid ? std::min(static_cast<size_t>(grid->GetCellsX()) * grid->GetCellsY(),
                                         grid->GetCells().size())
                              : 0;
    _cells = std::vector<std::unique_ptr<Cell>>(cells);
}

// The bound grid stays, but with an empty table every CellIndex fails, so Add logs a bad position
// until Bind runs again.
void ActivePositionDispatcher::Clear()
{
    _cells.clear();
    _cells.shrink_to_fit();
}

// Counts the allocated cells; ReleaseIfEmpty keeps this equal to the cells that hold something.
size_t ActivePositionDispatcher::GetLiveCellCount() const
{
    return static_cast<size_t>(std::count_if(_cells.begin(), _cells.end(), [](const auto& cell) { return cell != nullptr; }));
}

// Sorts by exact kind code: a kind not listed, or an active without the static flag, goes to the
// others.
ActivePositionDispatcher::Category ActivePositionDispatcher::CategoryOf(const Object& object)
{
    switch (object.KindCode()) {
    case Kind::kActive:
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
    if (!_grid || _grid->GetCellSize() == 0)
        return false;
    // Unsigned on purpose: a point left of or below the origin gives a huge
    // column or row and so lies outside.
    const uint32_t size = _grid->GetCellSize();
    // With origin 0 and cell size 64, x 130 gives column 2, while x -10 wraps to a huge column and
    // lies outside.
    const uint32_t column = (static_cast<uint32_t>(Entity::ParamToInt(x)) - static_cast<uint32_t>(_grid->GetOriginX())) / size;
    const uint32_t row = (static_cast<uint32_t>(Entity::ParamToInt(y)) - static_cast<uint32_t>(_grid->GetOriginY())) / size;
    if (column >= _grid->GetCellsX() || row >= _grid->GetCellsY())
        return false;
    index = column + static_cast<size_t>(row) * _grid->GetCellsX();
    // The table can be smaller than the grid when the grid read fewer cells, so the index is
    // checked against it too.
    return index < _cells.size();
}

ActivePositionDispatcher::Cell& ActivePositionDispatcher::CellAt(size_t index)
{
    // Allocates the cell on demand; the index must already come from CellIndex.
    if (!_cells[index])
        _cells[index] = std::make_unique<Cell>();
    return *_cells[index];
}

void ActivePositionDispatcher::ReleaseIfEmpty(size_t index)
{
    const Cell* cell = _cells[index].get();
    // A cell is freed once every category set in it is empty.
    if (cell && std::all_of(cell->begin(), cell->end(), [](const auto& set) { return set.empty(); }))
        _cells[index].reset();
}

void ActivePositionDispatcher::Fail(const char* what, const engine::Vec3& position, const Object& object)
{
    const EntityPrototype* prototype = object.GetPrototype();
    // The handle is shown in hex, as the other entity log lines show it.
    engine::log("ActivePositionDispatcher::%s x:%d y:%d  prot:%s name:%s index:%x", what,
                Entity::ParamToInt(position.x), Entity::ParamToInt(position.y),
                prototype ? prototype->GetName().c_str() : "", object.GetDisplayName().c_str(), object.GetHandle());
}

// A set is empty (no single pointer, empty vector), holds one (the single pointer), or holds two
// or more in a sorted vector. The vector never holds exactly one entry. Inserting a duplicate
// returns false and changes nothing.
bool ActivePositionDispatcher::Set::Insert(Object* object)
{
    if (_many.empty()) {
        if (!_one) {
            _one = object;
            return true;
        }
        if (_one == object)
            return false;
        // The second object turns the single pointer into a sorted pair.
        _many = _one < object ? std::vector<Object*>{_one, object} : std::vector<Object*>{object, _one};
        _one = nullptr;
        return true;
    }
    const auto at = std::lower_bound(_many.begin(), _many.end(), object);
    if (at != _many.end() && *at == object)
        return false;
    _many.insert(at, object);
    return true;
}

bool ActivePositionDispatcher::Set::Erase(Object* object)
{
    if (_many.empty()) {
        if (!_one || _one != object)
            return false;
        _one = nullptr;
        return true;
    }
    const auto at = std::lower_bound(_many.begin(), _many.end(), object);
    if (at == _many.end() || *at != object)
        return false;
    _many.erase(at);
    // Dropping to one entry moves it back into the single pointer, keeping the rule above.
    if (_many.size() == 1) {
        _one = _many.front();
        _many.clear();
    }
    return true;
}

bool ActivePositionDispatcher::Set::Contains(Object* object) const
{
    return _many.empty() ? _one && _one == object : std::binary_search(_many.begin(), _many.end(), object);
}

bool ActivePositionDispatcher::Add(Object* object)
{
    size_t index = 0;
    const engine::Vec3& p = object->GetPosition();
    // The object goes into the cell under its current position; a point outside the grid is logged
    // and refused.
    if (!CellIndex(p.x, p.y, index)) {
        Fail("Add bad position", p, *object);
        return false;
    }
    CellAt(index)[CategoryOf(*object)].Insert(object);
    return true;
}

bool ActivePositionDispatcher::Del(Object* object)
{
    size_t index = 0;
    const engine::Vec3& p = object->GetPosition();
    if (!CellIndex(p.x, p.y, index)) {
        Fail("Del bad position", p, *object);
        return false;
    }
    Cell* cell = _cells[index].get();
    // The object must sit in the same cell and category it was added under; otherwise the removal
    // is logged as not found.
    if (!cell || !cell->at(CategoryOf(*object)).Erase(object)) {
        Fail("Del bad find", p, *object);
        return false;
    }
    ReleaseIfEmpty(index);
    return true;
}

bool ActivePositionDispatcher::Move(Object* object, const engine::Vec3& position)
{
    size_t from = 0;
    size_t to = 0;
    const engine::Vec3& p = object->GetPosition();
    const bool fromInside = CellIndex(p.x, p.y, from);
    const bool toInside = CellIndex(position.x, position.y, to);
    // Within one cell the grid does no set operation at all.
    if ((fromInside && toInside && from == to) || (!fromInside && !toInside))
        return true;
    if (!fromInside) {
        Fail("Move bad position del", p, *object);
        return false;
    }
    const Category category = CategoryOf(*object);
    Cell* source = _cells[from].get();
    if (!source || !source->at(category).Contains(object)) {
        Fail("Move bad find", p, *object);
        return false;
    }
    // Both halves are checked before anything changes, so that a failure
    // leaves the object where it was.
    if (!toInside) {
        Fail("Move bad position insert", position, *object);
        return false;
    }
    // An object already in the target cell refuses the move.
    if (_cells[to] && _cells[to]->at(category).Contains(object)) {
        Fail("Move bad insert", position, *object);
        return false;
    }
    source->at(category).Erase(object);
    ReleaseIfEmpty(from);
    CellAt(to)[category].Insert(object);
    return true;
}

// The rectangle is clamped to the grid, so a corner outside it picks the edge cell, and x0 greater
// than x1 collects nothing. Results are appended to out without clearing it, row by row, then by
// column and category. A table smaller than the full grid collects nothing.
void ActivePositionDispatcher::Collect(float x0, float y0, float x1, float y1,
                                       std::initializer_list<Category> categories, std::vector<Object*>& out) const
{
    if (!_grid)
        return;
    const uint32_t size = _grid->GetCellSize();
    const uint32_t cellsX = _grid->GetCellsX();
    const uint32_t cellsY = _grid->GetCellsY();
    if (size == 0 || cellsX == 0 || cellsY == 0 || _cells.size() < static_cast<size_t>(cellsX) * cellsY)
        return;
    const int32_t left = _grid->GetOriginX();
    const int32_t bottom = _grid->GetOriginY();
    // The clamped coordinate's cell; a far edge exactly at the end of a grid
    // as wide as its cells still counts as the last cell.
    const auto cellOf = [size](float value, int32_t origin, int32_t extent, uint32_t cells) {
        // For origin 0, width 256 and cell size 64 (four cells): 256 and 300 both give cell 3, and
        // -5 gives cell 0.
        const int64_t clamped = std::clamp<int64_t>(Entity::ParamToInt(value), origin, int64_t{origin} + extent);
        const uint64_t cell = static_cast<uint64_t>(clamped - origin) / size;
        return static_cast<size_t>(std::min<uint64_t>(cell, cells - 1));
    };
    const size_t firstColumn = cellOf(x0, left, _grid->GetWidth(), cellsX);
    const size_t lastColumn = cellOf(x1, left, _grid->GetWidth(), cellsX);
    const size_t firstRow = cellOf(y0, bottom, _grid->GetHeight(), cellsY);
    const size_t lastRow = cellOf(y1, bottom, _grid->GetHeight(), cellsY);
    for (size_t row = firstRow; row <= lastRow; ++row) {
        const std::unique_ptr<Cell>* line = _cells.data() + row * cellsX;
        for (size_t column = firstColumn; column <= lastColumn; ++column) {
            const Cell* cell = line[column].get();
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
    // Static actives and emitters are left out of the visible set.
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
