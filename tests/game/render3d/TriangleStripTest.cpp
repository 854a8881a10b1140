#include "game/render3d/TriangleStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The triangles a strip draws, each with the winding GL gives it; the
// degenerate ones left out.
std::vector<std::vector<uint16_t>> stripTriangles(const std::vector<uint16_t>& strip)
{
    std::vector<std::vector<uint16_t>> triangles;
    for (size_t i = 0; i + 2 < strip.size(); ++i) {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        triangles.push_back(i % 2 == 0 ? std::vector<uint16_t>{a, b, c} : std::vector<uint16_t>{b, a, c});
    }
    return triangles;
}

// A run of n triangles in strip order: (0 1 2) (2 1 3) (2 3 4) (4 3 5) ...
std::vector<uint16_t> run(size_t triangles, uint16_t first = 0)
{
    std::vector<uint16_t> list;
    for (size_t t = 0; t < triangles; ++t) {
        const uint16_t v = static_cast<uint16_t>(first + t);
        if (t % 2 == 0)
            list.insert(list.end(), {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)});
        else
            list.insert(list.end(), {static_cast<uint16_t>(v + 1), v, static_cast<uint16_t>(v + 2)});
    }
    return list;
}

std::vector<std::vector<uint16_t>> asTriangles(const std::vector<uint16_t>& list)
{
    std::vector<std::vector<uint16_t>> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back({list[i], list[i + 1], list[i + 2]});
    return triangles;
}

// The same triangles with the same windings, in any order.
bool sameTriangles(std::vector<std::vector<uint16_t>> a, std::vector<std::vector<uint16_t>> b)
{
    const auto canonical = [](std::vector<std::vector<uint16_t>>& all) {
        for (std::vector<uint16_t>& t : all) {
            while (!(t[0] <= t[1] && t[0] <= t[2]))
                std::rotate(t.begin(), t.begin() + 1, t.end());
        }
        std::sort(all.begin(), all.end());
    };
    canonical(a);
    canonical(b);
    return a == b;
}

TEST(TriangleStrip, RowsOfAGridBecomeOneStripWithTheSameTriangles)
{
    // Ten rows of ten quads, each row one run of 20 triangles.
    std::vector<uint16_t> list;
    for (uint16_t row = 0; row < 10; ++row) {
        for (uint16_t column = 0; column < 10; ++column) {
            const uint16_t bottom = static_cast<uint16_t>(row * 11 + column);
            const uint16_t top = static_cast<uint16_t>(bottom + 11);
            list.insert(list.end(), {top, bottom, static_cast<uint16_t>(top + 1)});
            list.insert(list.end(), {static_cast<uint16_t>(top + 1), bottom, static_cast<uint16_t>(bottom + 1)});
        }
    }
    const std::vector<uint16_t> strip = BuildTriangleStrip(list.data(), list.size());
    ASSERT_FALSE(strip.empty());
    EXPECT_TRUE(sameTriangles(stripTriangles(strip), asTriangles(list)));
    // 20 triangles per run, two or three joins between runs.
    EXPECT_LT(strip.size(), list.size());
}

TEST(TriangleStrip, ShortRunsAndOverlongRunsStayLists)
{
    // Three triangles per run on average is not enough.
    std::vector<uint16_t> threes = run(3);
    const std::vector<uint16_t> second = run(3, 100);
    threes.insert(threes.end(), second.begin(), second.end());
    EXPECT_TRUE(BuildTriangleStrip(threes.data(), threes.size()).empty());
    const std::vector<uint16_t> four = run(4);
    const std::vector<uint16_t> strip = BuildTriangleStrip(four.data(), four.size());
    EXPECT_EQ(strip, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

    // One joined run longer than the strip buffer: the list stays whole.
    const std::vector<uint16_t> joined = run(13000);
    EXPECT_TRUE(BuildTriangleStrip(joined.data(), joined.size()).empty());
    // Many runs reaching the buffer's end before the list does.
    std::vector<uint16_t> many;
    for (uint16_t r = 0; r < 1000; ++r) {
        const std::vector<uint16_t> part = run(10, static_cast<uint16_t>(r * 20));
        many.insert(many.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(BuildTriangleStrip(many.data(), many.size()).empty());
    EXPECT_TRUE(BuildTriangleStrip(nullptr, 0).empty());
}

} // namespace
