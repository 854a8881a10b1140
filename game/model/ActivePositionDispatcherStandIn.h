#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class LayerGrid;
class Object;

// The position grid of a world's global objects as the world reaches it:
// one cell per layer-grid cell, made when the first object enters it, each
// with six sets by category. The full grid with its failure texts replaces
// this file; here a broken requirement is logged and changes nothing.
class ActivePositionDispatcher {
public:
    enum Category { kStaticActives, kLocations, kEmitters, kDeposits, kRobots, kOthers, kCategoryCount };

    // Takes the geometry of the grid and one empty entry per cell.
    void Bind(LayerGrid* grid);
    void Clear();

    void Add(Object* object);
    void Del(Object* object);
    void Move(Object* object, float x, float y);

    void CollectAll(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectVisible(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectLocations(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectStaticActives(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectDeposits(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;
    void CollectRobots(float x0, float y0, float x1, float y1, std::vector<Object*>& out) const;

    static Category CategoryOf(const Object& object);
    size_t GetCellCount() const { return _cells.size(); }

private:
    using Cell = std::array<std::set<Object*>, kCategoryCount>;

    // The cell index of a point; false outside the grid.
    bool CellIndex(float x, float y, size_t& index) const;
    void Collect(float x0, float y0, float x1, float y1, std::initializer_list<Category> categories,
                 std::vector<Object*>& out) const;

    LayerGrid* _grid = nullptr;
    std::vector<std::unique_ptr<Cell>> _cells;
};
