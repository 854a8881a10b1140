// Makes a baseline JPEG picture (three components) from a text description,
// so that the picture's source is readable and reviewable. The description
// has one statement per line ('#' starts a comment):
//   size <width> <height>        the picture's size in pixels (at most 4096)
//   quality <1..100>             the JPEG quality (default 85)
//   stop <y> <RRGGBB>            a colour of the vertical gradient at row y
//                                (rows between two stops blend linearly; rows
//                                above the first and below the last take
//                                their colour)
//   glow <x> <y> <radius> <RRGGBB> <strength 0..1>
//                                a round light added over the gradient,
//                                fading to nothing at the radius
//
// Regenerate the update screen's background (with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target update-background

#include "DescriptionReader.h"
#include "JpegWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

struct Stop {
    int y;
    Colour colour;
};

struct Glow {
    float x;
    float y;
    float radius;
    Colour colour;
    float strength;
};

bool parseColour(const std::string& text, Colour& out)
{
    unsigned r = 0;
    unsigned g = 0;
    unsigned b = 0;
    if (text.size() != 6 || std::sscanf(text.c_str(), "%2x%2x%2x", &r, &g, &b) != 3)
        return false;
    out = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    return true;
}

Colour gradientAt(const std::vector<Stop>& stops, int y)
{
    if (y <= stops.front().y)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (y <= stops[i].y) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            const float t = b.y == a.y ? 1.0f : static_cast<float>(y - a.y) / static_cast<float>(b.y - a.y);
            return {a.colour.r + (b.colour.r - a.colour.r) * t, a.colour.g + (b.colour.g - a.colour.g) * t,
                    a.colour.b + (b.colour.b - a.colour.b) * t};
        }
    }
    return stops.back().colour;
}

unsigned char channel(float value)
{
    return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out.jpg\n", argv[0]);
        return 2;
    }
    int width = 0;
    int height = 0;
    int quality = 85;
    std::vector<Stop> stops;
    std::vector<Glow> glows;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        std::string colourText;
        if (statement == "size")
            return (words >> width >> height) && width > 0 && height > 0 && width <= kLargestSide
                && height <= kLargestSide;
        if (statement == "quality")
            return (words >> quality) && quality >= 1 && quality <= 100;
        if (statement == "stop") {
            Stop stop{};
            const bool ok = (words >> stop.y >> colourText) && parseColour(colourText, stop.colour)
                && (stops.empty() || stop.y >= stops.back().y);
            if (ok)
                stops.push_back(stop);
            return ok;
        }
        if (statement == "glow") {
            Glow glow{};
            const bool ok = (words >> glow.x >> glow.y >> glow.radius >> colourText >> glow.strength)
                && parseColour(colourText, glow.colour) && glow.radius > 0;
            if (ok)
                glows.push_back(glow);
            return ok;
        }
        return false;
    });
    if (!read)
        return 1;
    if (width == 0 || stops.empty()) {
        std::fprintf(stderr, "%s: a size and at least one stop are needed\n", argv[1]);
        return 1;
    }

    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const Colour base = gradientAt(stops, y);
        for (int x = 0; x < width; ++x) {
            Colour c = base;
            for (const Glow& glow : glows) {
                const float distance = std::hypot(static_cast<float>(x) - glow.x, static_cast<float>(y) - glow.y);
                const float fade = std::max(0.0f, 1.0f - distance / glow.radius);
                const float amount = glow.strength * fade * fade;
                c.r += (glow.colour.r - c.r) * amount;
                c.g += (glow.colour.g - c.g) * amount;
                c.b += (glow.colour.b - c.b) * amount;
            }
            unsigned char* pixel = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            pixel[0] = channel(c.r);
            pixel[1] = channel(c.g);
            pixel[2] = channel(c.b);
        }
    }
    if (!writeJpeg(argv[2], width, height, quality, rgb)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
