// Makes a PNG texture from a text description, so that the picture's source
// is readable and reviewable. The description has one statement per line
// ('#' starts a comment):
//   size <width> <height>      the picture's size in pixels (at most 4096)
//   fill <RRGGBBAA>            every pixel, in hexadecimal
//   pixel <x> <y> <RRGGBBAA>   one pixel (x from the left, y from the top)
//
// Regenerate the resources' textures (with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-textures

#include "DescriptionReader.h"
#include "PngWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLargestSide = 4096;

bool parseColour(const std::string& text, uint8_t out[4])
{
    if (text.size() != 8)
        return false;
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1)
            return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out.png\n", argv[0]);
        return 2;
    }
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        uint8_t colour[4];
        std::string colourText;
        if (statement == "size") {
            const bool ok = (words >> width >> height) && width > 0 && height > 0 && width <= kLargestSide
                && height <= kLargestSide;
            if (ok)
                rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
            return ok;
        }
        if (statement == "fill") {
            const bool ok = !rgba.empty() && (words >> colourText) && parseColour(colourText, colour);
            for (size_t i = 0; ok && i < rgba.size(); i += 4)
                std::copy(colour, colour + 4, rgba.begin() + static_cast<std::ptrdiff_t>(i));
            return ok;
        }
        if (statement == "pixel") {
            int x = -1;
            int y = -1;
            const bool ok = !rgba.empty() && (words >> x >> y >> colourText) && x >= 0 && y >= 0 && x < width
                && y < height && parseColour(colourText, colour);
            if (ok) {
                const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                std::copy(colour, colour + 4, rgba.begin() + static_cast<std::ptrdiff_t>(at));
            }
            return ok;
        }
        return false;
    });
    if (!read)
        return 1;
    if (rgba.empty()) {
        std::fprintf(stderr, "%s: no size\n", argv[1]);
        return 1;
    }
    if (!writePng(argv[2], width, height, rgba)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
