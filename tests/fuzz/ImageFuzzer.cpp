// Image files of every kind, plain or inside gzip and TXZ envelopes: decoded
// once as for a GPU that takes no compressed format and once as for one that
// takes them all, and each decoded image uploaded as a texture.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"

using namespace engine;

namespace {

void decodeAndUpload(const uint8_t* data, size_t size, const Image::GpuSupport& gpu)
{
    Image::setGpuSupport(gpu);
    auto* image = new Image;
    if (image->initWithImageData(data, static_cast<ssize_t>(size))) {
        auto* texture = new Texture2D;
        texture->initWithImage(image);
        texture->release();
        NinePatchImageParser(image).parseCapInset();
    }
    image->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    decodeAndUpload(data, size, {});
    Image::GpuSupport all;
    all.pvrtc = all.s3tc = all.atitc = all.npot = all.bgra8888 = true;
    decodeAndUpload(data, size, all);
    Image::setGpuSupport({});
    fuzz::endFrame();
    return 0;
}
