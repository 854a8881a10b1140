// Writes a world's heights ("Terrain.mz") and layer grid ("Layer.mz") from
// a text description: the size of the heightmap and a sum of hills, and a
// map of walkable cells.
//
//   terrain <samples x> <samples y> <cell> <delta height>
//   hills <base> <amplitude> <wavelength x> <wavelength y>
//   sea <floor> <shore> <beach>
//                             the land is the layer grid's rectangle and a
//                             beach round it: every sample inside the
//                             rectangle but within a terrain cell of its
//                             edge, or beyond it by at most <beach> units,
//                             lies at the shore height, every sample farther
//                             out at the floor height (so that a robot on
//                             the grid's outermost cells stands on land)
//   layer <origin x> <origin y> <cell>
//   row <one character per cell: '.' walkable, 'x' blocked>   (first row at the origin's y)
//
// Regenerate (from the repository root, with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-world-grid

#include "DescriptionReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Hill {
    double base = 0.0;
    double amplitude = 0.0;
    double wavelengthX = 1.0;
    double wavelengthY = 1.0;
};

constexpr double kTerrainOrigin = -65400.0;
constexpr int kLargestMap = 4096;

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-world-grid <description.txt> <Terrain.mz> <Layer.mz>\n");
        return 1;
    }
    int sizeX = 0;
    int sizeY = 0;
    int cell = 0;
    int delta = 0;
    std::vector<Hill> hills;
    bool sea = false;
    double seaFloor = 0.0;
    double shore = 0.0;
    double beach = 0.0;
    int32_t layerX = 0;
    int32_t layerY = 0;
    int layerCell = 0;
    std::vector<std::string> rows;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        if (statement == "terrain")
            return (words >> sizeX >> sizeY >> cell >> delta) && sizeX > 1 && sizeY > 1 && sizeX <= kLargestMap
                   && sizeY <= kLargestMap && cell > 0 && delta >= 0 && delta <= 65535;
        if (statement == "hills") {
            Hill hill;
            const bool ok = (words >> hill.base >> hill.amplitude >> hill.wavelengthX >> hill.wavelengthY)
                            && hill.wavelengthX > 0.0 && hill.wavelengthY > 0.0;
            hills.push_back(hill);
            return ok;
        }
        if (statement == "sea") {
            sea = true;
            return (words >> seaFloor >> shore >> beach) && beach >= 0.0;
        }
        if (statement == "layer")
            return (words >> layerX >> layerY >> layerCell) && layerCell > 0;
        if (statement == "row") {
            std::string row;
            if (!(words >> row) || row.find_first_not_of(".x") != std::string::npos
                || (!rows.empty() && row.size() != rows.front().size()) || rows.size() >= kLargestMap)
                return false;
            rows.push_back(row);
            return true;
        }
        return false;
    });
    if (!read)
        return 1;
    if (sizeX == 0 || rows.empty() || layerCell == 0) {
        std::fprintf(stderr, "%s: needs terrain, layer and at least one row\n", argv[1]);
        return 1;
    }

    const double landX0 = layerX;
    const double landY0 = layerY;
    const double landX1 = landX0 + static_cast<double>(rows.front().size()) * layerCell;
    const double landY1 = landY0 + static_cast<double>(rows.size()) * layerCell;
    std::vector<uint8_t> heights;
    for (int j = 0; j < sizeY; ++j) {
        for (int i = 0; i < sizeX; ++i) {
            const double x = kTerrainOrigin + static_cast<double>(i) * cell;
            const double y = kTerrainOrigin + static_cast<double>(j) * cell;
            const double edge = std::fmin(std::fmin(x - landX0, landX1 - x), std::fmin(y - landY0, landY1 - y));
            double height = 0.0;
            if (sea && edge < -beach) {
                height = seaFloor;
            } else if (sea && edge < cell) {
                height = shore;
            } else {
                for (const Hill& hill : hills)
                    height += hill.base
                              + hill.amplitude * std::sin(2.0 * M_PI * x / hill.wavelengthX)
                                    * std::cos(2.0 * M_PI * y / hill.wavelengthY);
            }
            const long sample = std::lround(std::fmin(std::fmax(height + delta, 0.0), 65535.0));
            heights.push_back(static_cast<uint8_t>(sample & 0xFF));
            heights.push_back(static_cast<uint8_t>(sample >> 8));
        }
    }

    const uint32_t cellsX = static_cast<uint32_t>(rows.front().size());
    const uint32_t cellsY = static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> layer;
    for (uint32_t value : {static_cast<uint32_t>(layerX), static_cast<uint32_t>(layerY),
                           cellsX * static_cast<uint32_t>(layerCell), cellsY * static_cast<uint32_t>(layerCell),
                           static_cast<uint32_t>(layerCell), cellsX, cellsY})
        put32(layer, value);
    for (const std::string& row : rows) {
        for (char c : row)
            put32(layer, c == '.' ? 0x1u : 0x0u);
    }

    if (!writeFile(argv[2], heights) || !writeFile(argv[3], layer)) {
        std::fprintf(stderr, "cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
