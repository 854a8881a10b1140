#pragma once

#include "engine/math/Vec3.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class LayerGrid;
class Object;

// The position grid of a world's global objects: one cell per layer-grid
// cell, made when the first object enters it and freed when the last one
// leaves, each with six sets by category, so that a query for one kind
// touches only that kind. A broken requirement (a position outside the grid,
// an object not found where it was added) is logged and changes nothing.
class ActivePositionDispatcher {
public:
    enum Category { kStaticActives, kLocations, kEmitters, kDeposits, kRobots, kOthers, kCategoryCount };

    // Takes the geometry of the grid and one empty entry per cell.
    void Bind(LayerGrid* grid);
    // Deletes every cell and frees the cell array.
    void Clear();

    // Each returns false, with the failure logged and the grid unchanged,
    // when the requirement is broken.
    bool Add(Object* object);
    bool Del(Object* object);
    // From the cell under the object's current position to the cell under
    // the new one; the caller stores the new position afterwards.
    bool Move(Object* object, const engine::Vec3& position);

    // Rectangle queries: the objects of the requested sets in the cells
    // covering the rectangle (clamped to the grid), row by row, set by set.
    void CollectAll(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectVisible(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectLocations(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectStaticActives(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectDeposits(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectRobots(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;

    // Asks for the memory of the cell under a position ahead of an Add.
    void PrefetchCell(const engine::Vec3& position) const
    {
        size_t index = 0;
        if (CellIndex(position.x, position.y, index))
            __builtin_prefetch(&_cells[index], 1);
    }

    // By the exact kind code; a plain active only with the static flag.
    static Category CategoryOf(const Object& object);
    size_t GetCellCount() const { return _cells.size(); }
    // Cells that exist (hold at least one object).
    size_t GetLiveCellCount() const;

private:
    // The objects of one category in a cell, sorted by address. Most such
    // sets hold a single object, which stays inside the cell; more go to a
    // vector. Insert and erase tell whether the set changed.
    class Set {
    public:
        bool Insert(Object* object);
        bool Erase(Object* object);
        bool Contains(Object* object) const;
        bool empty() const { return !_one && _many.empty(); }
        Object* const* begin() const { return _many.empty() ? &_one : _many.data(); }
        Object* const* end() const { return _many.empty() ? &_one + (_one ? 1 : 0) : _many.data() + _many.size(); }

    private:
        // The only object while the vector is empty.
        Object* _one = nullptr;
        std::vector<Object*> _many;
    };
    using Cell = std::array<Set, kCategoryCount>;

    // The cell index of a point; false outside the grid.
    bool CellIndex(float x, float y, size_t& index) const;
    Cell& CellAt(size_t index);
    // Frees the cell when none of its sets holds anything.
    void ReleaseIfEmpty(size_t index);
    void Collect(float x0, float y0, float x1, float y1, std::initializer_list<Category> categories,
                 std::vector<Object*>& out) const;
    static void Fail(const char* what, const engine::Vec3& position, const Object& object);

    LayerGrid* _grid = nullptr;
    std::vector<std::unique_ptr<Cell>> _cells;
};
