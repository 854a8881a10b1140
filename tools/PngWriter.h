#pragma once

#include <vector>

// Writes RGBA rows (top row first, 8 bits per channel) as a PNG file at the
// highest compression; false when the file cannot be written.
bool writePng(const char* path, int width, int height, const std::vector<unsigned char>& rgba);
