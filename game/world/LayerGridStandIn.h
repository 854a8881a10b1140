#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The layer grid of a world as objects and actives reach it: the default
// geometry (origin -65400, cells of 200 units, 655 x 655) with every cell
// walkable, free and of clear line. The layer grid that loads "Layer.mz"
// replaces this file.
class LayerGrid {
public:
    static constexpr uint32_t kGround = 0x1;
    static constexpr uint32_t kFree = 0x200;
    static constexpr uint32_t kClearLine = 0x1000;

    LayerGrid();

    // The cell word, null when x >= NX or y >= NY.
    uint32_t* GetCell(uint32_t cellX, uint32_t cellY);
    // The cell word under the point, null outside: the coordinate less the
    // origin is divided as unsigned, so a point left of the origin wraps
    // far outside instead of landing in cell 0.
    uint32_t* GetCellAtWorld(int32_t x, int32_t y);
    // The cell's centre.
    void CellToWorld(uint32_t cellX, uint32_t cellY, float& x, float& y) const;

    int32_t GetOriginX() const { return _originX; }
    int32_t GetOriginY() const { return _originY; }
    uint32_t GetCellSize() const { return _cellSize; }
    uint32_t GetCellsX() const { return _cellsX; }
    uint32_t GetCellsY() const { return _cellsY; }

private:
    int32_t _originX = -65400;
    int32_t _originY = -65400;
    uint32_t _cellSize = 200;
    uint32_t _cellsX = 655;
    uint32_t _cellsY = 655;
    std::vector<uint32_t> _cells;
};
