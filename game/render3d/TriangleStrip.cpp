#include "game/render3d/TriangleStrip.h"

#include <algorithm>

namespace {

// A new run starts only while the strip is shorter than this.
constexpr size_t kLastRunStart = 12283;
constexpr uint16_t kNone = 65535;

} // namespace

std::vector<uint16_t> BuildTriangleStrip(const uint16_t* indices, size_t indexCount)
{
    std::vector<uint16_t> strip;
    const size_t triangles = indexCount / 3;
    if (!indices || triangles == 0)
        return strip;
    strip.reserve(std::min(kStripCapacity, triangles * 3));
    size_t runs = 0;
    uint32_t parity = 0;
    uint16_t p = kNone;
    uint16_t q = kNone;
    for (size_t t = 0; t < triangles; ++t) {
        const uint16_t a = indices[3 * t];
        const uint16_t b = indices[3 * t + 1];
        const uint16_t c = indices[3 * t + 2];
        if (a == p && b == q) {
            // The run goes on: c follows, and the shared edge moves with the winding.
            if (strip.size() + 1 > kStripCapacity)
                return {};
            strip.push_back(c);
            if (parity & 1)
                q = c;
            else
                p = c;
            ++parity;
            continue;
        }
        const bool odd = parity & 1;
        const size_t joins = strip.empty() ? 0 : (odd ? 3 : 2);
        if (strip.size() + joins + 3 > kStripCapacity)
            return {};
        if (!strip.empty()) {
            const uint16_t last = strip.back();
            if (odd)
                strip.push_back(last);
            strip.push_back(last);
            strip.push_back(a);
        }
        strip.push_back(a);
        strip.push_back(b);
        strip.push_back(c);
        ++runs;
        parity = 3;
        p = c;
        q = b;
        // Stopping with triangles left would lose them: the list stays.
        if (strip.size() >= kLastRunStart && t + 1 < triangles)
            return {};
    }
    if (static_cast<double>(triangles) / static_cast<double>(runs) <= 3.0)
        return {};
    return strip;
}
