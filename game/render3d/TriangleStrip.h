#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Turns a triangle list into one strip, joining its runs with degenerate
// triangles. The strip replaces the list only when the whole list fits in
// kStripCapacity indices and the runs average more than three triangles;
// otherwise the result is empty and the list stays.
constexpr size_t kStripCapacity = 12288;

std::vector<uint16_t> BuildTriangleStrip(const uint16_t* indices, size_t indexCount);
