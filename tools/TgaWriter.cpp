/*
 * Turns a top-first RGBA buffer into an uncompressed TGA in memory, then writes header and body to
 * the file.
 */
#include "TgaWriter.h"

#include <cstdio>

bool writeTga(const char* path, int width, int height, const std::vector<unsigned char>& rgba)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535
        || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    unsigned char header[18] = {};
    header[2] = 2; // uncompressed true colour
    // Sides are stored little-endian in two bytes: width 300 gives 0x2C then 0x01, hence the 65535
    // limit.
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 32;
    header[17] = 8; // eight alpha bits, origin bottom left
    std::vector<unsigned char> body;
    body.reserve(rgba.size());
    // Rows go out last first to match the bottom-left origin, and each pixel is swapped from RGBA
    // to the BGRA order TGA stores.
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = &rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * 4;
            body.insert(body.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    // Both writes and the close must succeed; a short write still closes the file.
    const bool written = std::fwrite(header, 1, sizeof(header), file) == sizeof(header)
        && std::fwrite(body.data(), 1, body.size(), file) == body.size();
    return std::fclose(file) == 0 && written;
}
