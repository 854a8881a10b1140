#pragma once

#include <span>

// The update screen's background: a 1920 x 1080 baseline JPEG (three
// components). Compiled in from tools/update-background.jpg.
std::span<const unsigned char> UpdateBackgroundImage();
