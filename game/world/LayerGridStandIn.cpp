/*
 * Holds a fixed 655 by 655 grid of cell flag words, every cell starting as ground, free and clear
 * line, and converts between world coordinates and cells.
 */
#include "game/world/LayerGridStandIn.h"

LayerGrid::LayerGrid()
    : _cells(static_cast<size_t>(_cellsX) * _cellsY, kGround | kFree | kClearLine)
{
}

uint32_t* LayerGrid::GetCell(uint32_t cellX, uint32_t cellY)
{
    if (cellX >= _cellsX || cellY >= _cellsY)
        return nullptr;
    // Row-major: column plus row times 655.
    return &_cells[cellX + static_cast<size_t>(cellY) * _cellsX];
}

uint32_t* LayerGrid::GetCellAtWorld(int32_t x, int32_t y)
{
    // Example: x = -65400 gives cell 0, while x = -65401 wraps to 4294967295 / 200, far past 655,
    // so the lookup returns null.
    const uint32_t cellX = (static_cast<uint32_t>(x) - static_cast<uint32_t>(_originX)) / _cellSize;
    const uint32_t cellY = (static_cast<uint32_t>(y) - static_cast<uint32_t>(_originY)) / _cellSize;
    return GetCell(cellX, cellY);
}

void LayerGrid::CellToWorld(uint32_t cellX, uint32_t cellY, float& x, float& y) const
{
    // Unsigned arithmetic as the grid computes it, taken back as signed so
    // that cells left of 0 stay negative.
    const uint32_t half = _cellSize / 2;
    // Example: cell 0 gives 0 * 200 + 100 - 65400 = -65300.
    x = static_cast<float>(static_cast<int32_t>(cellX * _cellSize + half + static_cast<uint32_t>(_originX)));
    y = static_cast<float>(static_cast<int32_t>(cellY * _cellSize + half + static_cast<uint32_t>(_originY)));
}
