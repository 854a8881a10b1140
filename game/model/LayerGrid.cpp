/*
 * Keeps a grid of 32-bit cell words over a rectangle of the world, loaded from a file and
 * addressed by cell or by world position. LoadBytes reads into a local header and a new cell
 * vector, and it replaces the grid's fields only once ReadGrid has accepted everything, so a
 * refused file leaves the previous grid in place. A world position maps to a cell by subtracting
 * the origin and dividing by the cell size, and CellToWorld returns a cell's centre.
 */
#include "game/model/LayerGrid.h"

#include "game/model/Entity.h"
#include "game/render3d/FileBuffer.h"

#include "engine/base/Log.h"

namespace {

// The word each cell of a freshly built grid holds.
constexpr uint32_t kStartWord = 1;

struct Header {
    int32_t originX;
    int32_t originY;
    int32_t width;
    int32_t height;
    int32_t cellSize;
    int32_t cellsX;
    int32_t cellsY;
};

bool AxisFits(int32_t cells)
{
    return cells >= 1 && cells <= LayerGrid::kMaxCellsPerAxis;
}

bool ReadGrid(FileBuffer& file, Header& header, std::vector<uint32_t>& cells)
{
    // Each field is read only while it fits; otherwise it keeps its value.
    file.Read(header.originX);
    file.Read(header.originY);
    file.Read(header.width);
    file.Read(header.height);
    file.Read(header.cellSize);
    file.Read(header.cellsX);
    file.Read(header.cellsY);
    // The product is taken in 64 bits, so two axes at their limit cannot overflow before the
    // comparison with kMaxCells.
    if (header.cellSize <= 0 || !AxisFits(header.cellsX) || !AxisFits(header.cellsY)
        || static_cast<uint64_t>(header.cellsX) * static_cast<uint64_t>(header.cellsY) > LayerGrid::kMaxCells) {
        engine::log("LayerGrid: header refused (cell %d, %d x %d cells)", header.cellSize, header.cellsX,
                    header.cellsY);
        return false;
    }
    // The cells are made only once the file is seen to hold them all: a
    // header alone must not size the grid, and cells the file lacks would be
    // invented ground.
    const size_t count = static_cast<size_t>(header.cellsX) * static_cast<size_t>(header.cellsY);
    // Only whole words count, so 7 remaining bytes hold one cell.
    const size_t held = file.GetRemaining() / sizeof(uint32_t);
    if (held < count) {
        engine::log("LayerGrid: the file holds %zu of its %d x %d cells; refused", held, header.cellsX,
                    header.cellsY);
        return false;
    }
    cells.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        file.Read(word);
        // Every cell ends with kFree set, and kClearLine is set exactly when kGround is; other
        // cells lose any kClearLine the file gave them.
        cells[i] = (word & LayerGrid::kGround) ? word | LayerGrid::kFree | LayerGrid::kClearLine
                                               : (word & ~(LayerGrid::kFree | LayerGrid::kClearLine)) | LayerGrid::kFree;
    }
    return true;
}

} // namespace

LayerGrid::LayerGrid()
    : _cells(static_cast<size_t>(_cellsX) * _cellsY, kStartWord)
{
}

bool LayerGrid::Load(const std::string& fileName)
{
    FileBuffer file;
    if (!file.Load(fileName))
        return false;
    return LoadBytes(file.GetData(), file.GetSize());
}

bool LayerGrid::LoadBytes(const void* bytes, size_t size)
{
    FileBuffer file;
    if (!file.Assign(bytes, size))
        return false;
    // The header starts from the current fields, so a field the file cannot supply keeps the
    // grid's present value.
    Header header{_originX, _originY, _width, _height, static_cast<int32_t>(_cellSize),
                  static_cast<int32_t>(_cellsX), static_cast<int32_t>(_cellsY)};
    std::vector<uint32_t> cells;
    if (!ReadGrid(file, header, cells))
        return false;
    // Reached only after ReadGrid succeeded, so the fields and the cells always change together.
    _originX = header.originX;
    _originY = header.originY;
    _width = header.width;
    _height = header.height;
    _cellSize = static_cast<uint32_t>(header.cellSize);
    _cellsX = static_cast<uint32_t>(header.cellsX);
    _cellsY = static_cast<uint32_t>(header.cellsY);
    _cells = std::move(cells);
    return true;
}

uint32_t* LayerGrid::GetCell(uint32_t cellX, uint32_t cellY)
{
    if (cellX >= _cellsX || cellY >= _cellsY)
        return nullptr;
    // Row-major: on a 10-wide grid, cell (2, 1) is entry 12.
    return &_cells[cellX + static_cast<size_t>(cellY) * _cellsX];
}

uint32_t* LayerGrid::GetCellAtWorld(int32_t x, int32_t y)
{
    // The arithmetic is unsigned, so a point left of or above the origin wraps to a huge cell
    // index and GetCell returns null. With origin 100 and cell size 50, x = 260 gives cell 3, and
    // x = 90 gives null.
    const uint32_t cellX = (static_cast<uint32_t>(x) - static_cast<uint32_t>(_originX)) / _cellSize;
    const uint32_t cellY = (static_cast<uint32_t>(y) - static_cast<uint32_t>(_originY)) / _cellSize;
    return GetCell(cellX, cellY);
}

void LayerGrid::WorldToCell(const engine::Vec2& point, uint16_t& cellX, uint16_t& cellY) const
{
    const int32_t x = Entity::ParamToInt(point.x);
    const int32_t y = Entity::ParamToInt(point.y);
    // Nothing checks the range here, and the result is cut to its low 16 bits.
    cellX = static_cast<uint16_t>((static_cast<uint32_t>(x) - static_cast<uint32_t>(_originX)) / _cellSize);
    cellY = static_cast<uint16_t>((static_cast<uint32_t>(y) - static_cast<uint32_t>(_originY)) / _cellSize);
}

void LayerGrid::CellToWorld(uint32_t cellX, uint32_t cellY, float& x, float& y) const
{
    // Unsigned arithmetic as the grid computes it, taken back as signed so
    // that cells left of 0 stay negative.
    const uint32_t half = _cellSize / 2;
    // With cell size 50 and origin -100, cell 1 gives 50 + 25 - 100, which reads back as -25.
    x = static_cast<float>(static_cast<int32_t>(cellX * _cellSize + half + static_cast<uint32_t>(_originX)));
    y = static_cast<float>(static_cast<int32_t>(cellY * _cellSize + half + static_cast<uint32_t>(_originY)));
}
