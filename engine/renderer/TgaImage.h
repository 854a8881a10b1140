#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

namespace engine {

// What the TGA loader found. The pixels are malloc'ed; an image that takes
// them over clears imageData, otherwise the record frees them.
struct TgaImage {
    enum Status {
        kOk = 0,
        kReadError = 2,
        kColourMapped = 3,
        kHeaderOrMemory = 4,
        kUnsupported = 5,
    };

    TgaImage() = default;
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;
    ~TgaImage();

    int status = kOk;
    unsigned char type = 0;
    unsigned char pixelDepth = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned char* imageData = nullptr;
    // 1 when the rows were flipped top to bottom (descriptor bit 5).
    int flipped = 0;
};

// Reads an uncompressed (type 2 colour, type 3 grey) or run-length (type 10)
// TGA file held in memory. Null only for null data; otherwise the record's
// status tells whether the pixels could be read. 24- and 32-bit pixels come
// out as R, G, B(, A).
std::unique_ptr<TgaImage> tgaLoadBuffer(const unsigned char* data, ssize_t len);

} // namespace engine
