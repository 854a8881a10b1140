/*
 * Wraps one reference-counted engine::Image. Each loader first releases the current image, then
 * creates a new one and keeps it only if its init succeeds, so a failed load leaves the holder
 * empty. LoadImageByName puts a name-keyed cache in front of LoadFile: it tries a .jpg and then a
 * .png under textures/ and stores only the images that load.
 */
#include "game/render3d/ImageHolder.h"

#include "game/base/ResourcePaths.h"

#include "engine/renderer/Image.h"

#include <cstring>
#include <vector>

ImageHolder::~ImageHolder()
{
    Release();
}

bool ImageHolder::LoadFile(const std::string& name)
{
    Release();
    const std::string path = GetFullPath(name);
    if (path.empty())
        return false;
    auto* image = new engine::Image;
    if (!image->initWithImageFileThreadSafe(path)) {
        image->release();
        return false;
    }
    _image = image;
    return true;
}

bool ImageHolder::LoadFromData(const unsigned char* bytes, size_t length)
{
    Release();
    if (!bytes || length == 0)
        return false;
    auto* image = new engine::Image;
    if (!image->initWithImageData(bytes, static_cast<ssize_t>(length))) {
        image->release();
        return false;
    }
    _image = image;
    return true;
}

bool ImageHolder::InitWithRawData(const unsigned char* pixels, int width, int height)
{
    Release();
    if (!pixels || width <= 0 || height <= 0)
        return false;
    auto* image = new engine::Image;
    // The byte count assumes 4 bytes per pixel. Widening to ssize_t before multiplying keeps 40000
    // by 40000 pixels, which is 6.4e9 bytes, from overflowing int.
    if (!image->initWithRawData(pixels, static_cast<ssize_t>(width) * height * 4, width, height)) {
        image->release();
        return false;
    }
    _image = image;
    return true;
}

size_t ImageHolder::GetDataLength() const
{
    return _image ? static_cast<size_t>(_image->getDataLen()) : 0;
}

void ImageHolder::FlipVertical()
{
    // Only uncompressed, single-level images that are not TGA are flipped; any other image is
    // returned unchanged.
    if (!_image || _image->getFileType() == engine::Image::Format::TGA || _image->isCompressed()
        || _image->getNumberOfMipmaps() > 1)
        return;
    const int height = _image->getHeight();
    // Bytes per row: a width of 3 at 24 bits per pixel gives 9.
    const size_t rowBytes = static_cast<size_t>(_image->getWidth()) * _image->getBitsPerPixel() / 8;
    unsigned char* data = _image->getData();
    // The length check keeps every row swap inside the buffer. An image with fewer than 2 rows
    // needs no flip.
    if (!data || height < 2 || rowBytes == 0
        || static_cast<size_t>(_image->getDataLen()) < rowBytes * static_cast<size_t>(height))
        return;
    std::vector<unsigned char> row(rowBytes);
    // Rows are swapped from the outside in, and with an odd height the middle row stays put. A
    // height of 5 swaps row 0 with row 4 and row 1 with row 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = data + rowBytes * static_cast<size_t>(top);
        unsigned char* b = data + rowBytes * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

void ImageHolder::Release()
{
    if (_image) {
        _image->release();
        _image = nullptr;
    }
}

ImageHolder* LoadImageByName(ImageCache& cache, const std::string& name)
{
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second.get();
    // The guard lives for the rest of the call, so it covers both load attempts.
    PopupNoticeGuard quiet;
    auto holder = std::make_unique<ImageHolder>();
    // A name that fails to load is not cached, so every later call for it tries both files again.
    if (!holder->LoadFile("textures/" + name + ".jpg") && !holder->LoadFile("textures/" + name + ".png"))
        return nullptr;
    // The returned pointer stays valid while the cache holds the entry; ClearImageCache destroys
    // every holder.
    return cache.emplace(name, std::move(holder)).first->second.get();
}

void ClearImageCache(ImageCache& cache)
{
    cache.clear();
}
