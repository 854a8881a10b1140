#pragma once

#include <span>

namespace engine {

// The PNG picture of the characters '.' to 'z' (cells of 12 x 32 pixels,
// ten to a row) from which the director draws its statistics labels.
// Compiled in from tools/stats-digits.png.
std::span<const unsigned char> statsDigitsImage();

} // namespace engine
