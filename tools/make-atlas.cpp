// Makes a sprite sheet, a PNG texture with a property list of its named
// frames, from a text description, so that the sheet's source is readable
// and reviewable. One statement per line ('#' starts a comment):
//   size <width> <height>                  the texture's size (at most 4096)
//   rect <x> <y> <width> <height> <RRGGBBAA>
//                                          fills a rectangle (x, y from the top left)
//   frame <name> <x> <y> <width> <height>  names a rectangle of the texture
//   spinner <format> <count> <x> <y> <side> <panel> <track> <lit>
//                                          count square frames in a row from
//                                          (x, y), named by the format with
//                                          their number from 0: a ring on a
//                                          panel whose lit arc turns one step
//                                          a frame, clockwise from the top
//
// Regenerate the resources' sheets (with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-atlases

#include "DescriptionReader.h"
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The ring's radii and the lit arc's length, relative to the frame.
constexpr double kOuterRadius = 0.40;
constexpr double kInnerRadius = 0.27;
constexpr double kLitArc = kPi / 2.0;
// Subsamples per pixel side, for smooth ring edges.
constexpr int kSubsamples = 4;

struct Frame {
    std::string name;
    int x, y, width, height;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    bool contains(int x, int y, int w, int h) const
    {
        return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height;
    }
    unsigned char* at(int x, int y)
    {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

// Frame number `index` of `count`: the colour of one pixel of a spinner of
// the side, averaged over its subsamples.
void spinnerPixel(int px, int py, int side, int index, int count, const uint8_t panel[4], const uint8_t track[4],
                  const uint8_t lit[4], unsigned char out[4])
{
    const double head = 2.0 * kPi * index / count;
    double sum[4] = {};
    for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
            const double dx = (px + (sx + 0.5) / kSubsamples) / side - 0.5;
            const double dy = (py + (sy + 0.5) / kSubsamples) / side - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            const uint8_t* colour = panel;
            uint8_t mixed[4];
            if (r >= kInnerRadius && r <= kOuterRadius) {
                // Clockwise from the top; how far the point lags the head.
                const double angle = std::atan2(dx, -dy);
                const double behind = std::fmod(head - angle + 4.0 * kPi, 2.0 * kPi);
                const double light = behind < kLitArc ? 1.0 - behind / kLitArc : 0.0;
                for (int c = 0; c < 4; ++c)
                    mixed[c] = static_cast<uint8_t>(std::lround(track[c] + (lit[c] - track[c]) * light));
                colour = mixed;
            }
            for (int c = 0; c < 4; ++c)
                sum[c] += colour[c];
        }
    }
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<unsigned char>(std::lround(sum[c] / (kSubsamples * kSubsamples)));
}

// The format with its one "%d" replaced by the number.
std::string formatName(const std::string& format, int number)
{
    std::string name = format;
    return name.replace(name.find("%d"), 2, std::to_string(number));
}

// The frames in the form the engine's sprite-frame cache reads (format 2).
bool writePlist(const char* path, const std::string& textureName, const Picture& picture,
                const std::vector<Frame>& frames)
{
    std::ofstream out(path);
    if (!out)
        return false;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const Frame& f : frames) {
        out << "        <key>" << f.name << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>{{" << f.x << "," << f.y << "},{" << f.width << ","
            << f.height << "}}</string>\n"
            << "            <key>offset</key>\n            <string>{0,0}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << f.width << "," << f.height
            << "}}</string>\n"
            << "            <key>sourceSize</key>\n            <string>{" << f.width << "," << f.height
            << "}</string>\n        </dict>\n";
    }
    out << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
        << "        <key>format</key>\n        <integer>2</integer>\n"
        << "        <key>size</key>\n        <string>{" << picture.width << "," << picture.height << "}</string>\n"
        << "        <key>textureFileName</key>\n        <string>" << textureName << "</string>\n"
        << "    </dict>\n</dict>\n</plist>\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s description.txt out.png out.plist\n", argv[0]);
        return 2;
    }
    Picture picture;
    std::vector<Frame> frames;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        if (statement == "size") {
            const bool ok = (words >> picture.width >> picture.height) && picture.width > 0 && picture.height > 0
                && picture.width <= kLargestSide && picture.height <= kLargestSide;
            if (ok)
                picture.rgba.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4, 0);
            return ok;
        }
        if (statement == "rect") {
            int x = 0, y = 0, w = 0, h = 0;
            std::string colourText;
            uint8_t colour[4];
            const bool ok = (words >> x >> y >> w >> h >> colourText) && picture.contains(x, y, w, h)
                && parseColour(colourText, colour);
            for (int row = y; ok && row < y + h; ++row) {
                for (int column = x; column < x + w; ++column)
                    std::copy(colour, colour + 4, picture.at(column, row));
            }
            return ok;
        }
        if (statement == "frame") {
            Frame frame;
            const bool ok = (words >> frame.name >> frame.x >> frame.y >> frame.width >> frame.height)
                && picture.contains(frame.x, frame.y, frame.width, frame.height);
            if (ok)
                frames.push_back(frame);
            return ok;
        }
        if (statement == "spinner") {
            std::string format, panelText, trackText, litText;
            int count = 0, x = 0, y = 0, side = 0;
            uint8_t panel[4], track[4], lit[4];
            const bool ok = (words >> format >> count >> x >> y >> side >> panelText >> trackText >> litText)
                && count > 0 && side > 0 && picture.contains(x, y, side * count, side)
                && parseColour(panelText, panel) && parseColour(trackText, track) && parseColour(litText, lit)
                && format.find("%d") != std::string::npos
                && format.find('%', format.find("%d") + 2) == std::string::npos;
            for (int i = 0; ok && i < count; ++i) {
                const int left = x + i * side;
                for (int py = 0; py < side; ++py) {
                    for (int px = 0; px < side; ++px)
                        spinnerPixel(px, py, side, i, count, panel, track, lit, picture.at(left + px, y + py));
                }
                frames.push_back({formatName(format, i), left, y, side, side});
            }
            return ok;
        }
        return false;
    });
    if (!read)
        return 1;
    if (picture.rgba.empty()) {
        std::fprintf(stderr, "%s: no size\n", argv[1]);
        return 1;
    }
    if (!writePng(argv[2], picture.width, picture.height, picture.rgba)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::string textureName = argv[2];
    textureName = textureName.substr(textureName.find_last_of('/') + 1);
    if (!writePlist(argv[3], textureName, picture, frames)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
