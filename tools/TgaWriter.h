#pragma once

#include <vector>

// Writes RGBA rows (top row first, 8 bits per channel) as an uncompressed
// 32-bit TGA file stored bottom row first, the format's usual order; false
// when the file cannot be written.
bool writeTga(const char* path, int width, int height, const std::vector<unsigned char>& rgba);
