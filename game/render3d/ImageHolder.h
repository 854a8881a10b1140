#pragma once

#include <cstddef>
#include <map>
#include <memory>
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
    // Replaces the held image with one decoded from an encoded buffer; false
    // and an empty holder when it does not decode.
    bool LoadFromData(const unsigned char* bytes, size_t length);
    // Replaces the held image with raw RGBA pixels (4 bytes each).
    bool InitWithRawData(const unsigned char* pixels, int width, int height);
    // The byte length of the held pixels; 0 when empty.
    size_t GetDataLength() const;
    // Reverses the pixel rows, so that pictures are bottom-up as GL reads
    // them; TGA pictures are bottom-up already and stay as they are, and so
    // do compressed ones.
    void FlipVertical();
    void Release();

    engine::Image* GetImage() const { return _image; }

private:
    engine::Image* _image = nullptr;
};

// Pictures by name, owned by their user (the world's named pictures).
using ImageCache = std::map<std::string, std::unique_ptr<ImageHolder>>;

// The cached holder of the name, or the picture "textures/" + name + ".jpg",
// else ".png", entered into the cache; null, and nothing cached, when
// neither loads. No notice is shown for a missing file.
ImageHolder* LoadImageByName(ImageCache& cache, const std::string& name);
// Releases every held image and empties the cache.
void ClearImageCache(ImageCache& cache);
