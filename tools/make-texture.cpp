// Makes a texture from a text description, so that the picture's source is
// readable and reviewable: a PNG, a TGA when the output's name ends in ".tga"
// or a JPEG (quality 95, no alpha) when it ends in ".jpg". The 3D toolkit
// loads JPEG and TGA pictures, the interface JPEG and PNG ones: a picture
// both show (a robot's skin) is a JPEG. The description has
// one statement per line ('#' starts a comment):
//   size <width> <height>      the picture's size in pixels (at most 4096)
//   fill <RRGGBBAA>            every pixel, in hexadecimal
//   pixel <x> <y> <RRGGBBAA>   one pixel (x from the left, y from the top)
//   rect <x> <y> <w> <h> <RRGGBBAA>
//                              the pixels of a rectangle, clipped to the picture
//   radial <x> <y> <r> <RRGGBBAA> <RRGGBBAA>
//                              the pixels within r of (x, y), from the first
//                              colour at the centre to the second at r
//
// Regenerate the resources' textures (with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-textures

#include "DescriptionReader.h"
#include "JpegWriter.h"
#include "PngWriter.h"
#include "TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// High enough that a flat colour stays within a few steps of its value.
constexpr int kJpegQuality = 95;

// The colour channels of RGBA pixels.
std::vector<unsigned char> withoutAlpha(const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t at = 0; at + 3 < rgba.size(); at += 4)
        rgb.insert(rgb.end(), {rgba[at], rgba[at + 1], rgba[at + 2]});
    return rgb;
}

void put(std::vector<unsigned char>& rgba, int width, int x, int y, const uint8_t colour[4])
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    std::copy(colour, colour + 4, rgba.begin() + static_cast<std::ptrdiff_t>(at));
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out.png|out.tga|out.jpg\n", argv[0]);
        return 2;
    }
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        uint8_t colour[4];
        std::string colourText;
        bool ok = false;
        if (statement == "size") {
            ok = (words >> width >> height) && width > 0 && height > 0 && width <= kLargestSide
                && height <= kLargestSide;
            if (ok)
                rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        } else if (statement == "fill") {
            ok = !rgba.empty() && (words >> colourText) && parseColour(colourText, colour);
            for (size_t i = 0; ok && i < rgba.size(); i += 4)
                std::copy(colour, colour + 4, rgba.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (statement == "pixel") {
            int x = -1;
            int y = -1;
            ok = !rgba.empty() && (words >> x >> y >> colourText) && x >= 0 && y >= 0 && x < width && y < height
                && parseColour(colourText, colour);
            if (ok)
                put(rgba, width, x, y, colour);
        } else if (statement == "rect") {
            int x = 0, y = 0, w = 0, h = 0;
            ok = !rgba.empty() && (words >> x >> y >> w >> h >> colourText) && parseColour(colourText, colour);
            for (int row = std::max(y, 0); ok && row < std::min(y + h, height); ++row) {
                for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
                    put(rgba, width, column, row, colour);
            }
        } else if (statement == "radial") {
            float cx = 0, cy = 0, r = 0;
            uint8_t edge[4];
            std::string edgeText;
            ok = !rgba.empty() && (words >> cx >> cy >> r >> colourText >> edgeText) && r > 0
                && parseColour(colourText, colour) && parseColour(edgeText, edge);
            for (int row = 0; ok && row < height; ++row) {
                for (int column = 0; column < width; ++column) {
                    const float dx = static_cast<float>(column) + 0.5f - cx;
                    const float dy = static_cast<float>(row) + 0.5f - cy;
                    const float t = std::sqrt(dx * dx + dy * dy) / r;
                    if (t > 1.0f)
                        continue;
                    uint8_t mixed[4];
                    for (int i = 0; i < 4; ++i)
                        mixed[i] = static_cast<uint8_t>(std::lround(colour[i] + (edge[i] - colour[i]) * t));
                    put(rgba, width, column, row, mixed);
                }
            }
        }
        return ok;
    });
    if (!read)
        return 1;
    if (rgba.empty()) {
        std::fprintf(stderr, "%s: no size\n", argv[1]);
        return 1;
    }
    const bool written = endsWith(argv[2], ".tga")   ? writeTga(argv[2], width, height, rgba)
                         : endsWith(argv[2], ".jpg") ? writeJpeg(argv[2], width, height, kJpegQuality, withoutAlpha(rgba))
                                                     : writePng(argv[2], width, height, rgba);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
