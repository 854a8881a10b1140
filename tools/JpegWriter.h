#pragma once

#include <vector>

// Writes RGB rows (top row first, 8 bits per channel) as a baseline JPEG
// file of the given quality (1 to 100); false when the file cannot be
// written.
bool writeJpeg(const char* path, int width, int height, int quality, const std::vector<unsigned char>& rgb);
