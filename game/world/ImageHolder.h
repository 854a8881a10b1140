#pragma once

#include <string>

namespace engine {
class Image;
}

// One decoded picture, held with one reference. A holder may be filled on a
// worker thread and handed to the main thread: it is used by one thread at a
// time.
class ImageHolder {
public:
    ImageHolder() = default;
    ~ImageHolder();

    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;

    // Resolves the name (an absolute path is taken as it is, so workers do
    // not touch the search paths) and replaces the held image with the
    // file's picture; false and an empty holder when the file is missing or
    // does not decode.
    bool LoadFile(const std::string& name);
    // Reverses the pixel rows, so that pictures are bottom-up as GL reads
    // them; TGA pictures are bottom-up already and stay as they are, and so
    // do compressed ones.
    void FlipVertical();
    void Release();

    engine::Image* GetImage() const { return _image; }

private:
    engine::Image* _image = nullptr;
};
