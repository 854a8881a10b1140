#pragma once

#include "engine/math/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The regular grid of 32-bit cell words over a world, read from its
// "Layer.mz": passability and line-of-sight bits for path finding and line
// tests, and the geometry of the active position grid. Until a file loads,
// every cell is 1 (ground, but not free): impassable, every line blocked.
class LayerGrid {
public:
    static constexpr uint32_t kGround = 0x1;
    static constexpr uint32_t kFree = 0x200;
    static constexpr uint32_t kClearLine = 0x1000;

    // Header limits: a larger grid is refused (the file is not ours).
    static constexpr int32_t kMaxCellsPerAxis = 65535;
    static constexpr uint64_t kMaxCells = uint64_t(1) << 24;

    LayerGrid();

    // Reads the file. A missing file, a header with a cell size <= 0, an
    // axis outside 1 to 65,535 cells or more than 2^24 cells, or a file that
    // ends before its last cell leaves the grid as it was (logged).
    bool Load(const std::string& fileName);
    // The same from bytes already in memory.
    bool LoadBytes(const void* bytes, size_t size);

    // The cell word, null when x >= NX or y >= NY.
    uint32_t* GetCell(uint32_t cellX, uint32_t cellY);
    // The cell word under the point, null outside: the coordinate less the
    // origin is divided as unsigned, so a point left of the origin wraps far
    // outside instead of landing in cell 0.
    uint32_t* GetCellAtWorld(int32_t x, int32_t y);
    // The cell of a point as 16-bit numbers (truncated like GetCellAtWorld).
    void WorldToCell(const engine::Vec2& point, uint16_t& cellX, uint16_t& cellY) const;
    // The cell's centre.
    void CellToWorld(uint32_t cellX, uint32_t cellY, float& x, float& y) const;

    int32_t GetOriginX() const { return _originX; }
    int32_t GetOriginY() const { return _originY; }
    int32_t GetWidth() const { return _width; }
    int32_t GetHeight() const { return _height; }
    uint32_t GetCellSize() const { return _cellSize; }
    uint32_t GetCellsX() const { return _cellsX; }
    uint32_t GetCellsY() const { return _cellsY; }
    const std::vector<uint32_t>& GetCells() const { return _cells; }

private:
    int32_t _originX = -65400;
    int32_t _originY = -65400;
    int32_t _width = 130800;
    int32_t _height = 130800;
    uint32_t _cellSize = 200;
    uint32_t _cellsX = 655;
    uint32_t _cellsY = 655;
    std::vector<uint32_t> _cells;
};
