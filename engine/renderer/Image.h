#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/PixelFormat.h"

#include <sys/types.h>

#include <string>

namespace engine {

struct TgaImage;

// One level of an image or texture: where its bytes are and how many.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

// One decoded picture in memory: its pixel bytes (or a chain of mipmap
// levels), size, pixel format, the kind of file it came from and whether the
// colours carry premultiplied alpha. Filled once by one init operation; an
// image is used by one thread at a time.
class Image : public Ref {
public:
    // The kind of file, recognised by its first bytes.
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    // What the GL driver takes directly; compressed levels it cannot take
    // are decoded in software. Everything reads false until the GPU facts
    // are gathered, as with the engine's configuration.
    struct GpuSupport {
        bool pvrtc = false;
        bool s3tc = false;
        bool atitc = false;
        bool npot = false;
        bool bgra8888 = false;
    };

    static constexpr int kMaxMipmaps = 16;
    // Larger sides are refused before anything is allocated for them.
    static constexpr int kMaxDimension = 16384;

    Image();
    ~Image() override;

    // Reads and decodes a file found through the file utilities; the image
    // keeps its full path.
    bool initWithImageFile(const std::string& path);
    // The same for a path that is already full, without resolving it (for
    // worker threads).
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Decodes an image file held in memory (PNG, JPEG, PVR, PKM, DDS, KTX,
    // TGA, optionally inside a TXZ or gzip envelope).
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; false when dataLen is shorter.
    bool initWithRawData(const unsigned char* pixels, ssize_t dataLen, int width, int height);
    // The same when the caller vouches for width x height x 4 bytes.
    bool initWithRawData(const unsigned char* pixels, int width, int height);

    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes over the TGA loader's pixels on success, frees them on failure.
    bool initWithTGAData(TgaImage* tgaData);

    // R, G and B of every RGBA8888 pixel become c x (A + 1) >> 8.
    void premultipliedAlpha();

    // Writes ".png" (always without alpha) or ".jpg" by the file's
    // extension; only RGB888 and RGBA8888 images can be saved.
    bool saveToFile(const std::string& filename);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isUnpacked() const { return _unpack; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

    // From the pixel-format table for the render format (false / 0 when
    // the format has no entry).
    bool hasAlpha() const;
    bool isCompressed() const;
    unsigned getBitsPerPixel() const;

    static void setGpuSupport(const GpuSupport& support);
    static GpuSupport getGpuSupport();
    // Whether PVR version 2 files carry premultiplied alpha (set by the
    // Director from its configuration).
    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool pvrImagesHavePremultipliedAlpha();

private:
    // Frees whatever a previous or failed decode left.
    void releaseData();
    // Takes a single malloc'ed block as the image's one level.
    void setSingleLevel(unsigned char* data, size_t dataLen);
    // Takes a chain of levels: with `unpack` each level is its own malloc'ed
    // buffer, otherwise they point into `data`, one malloc'ed block.
    void adoptLevels(unsigned char* data, size_t dataLen, const MipmapInfo* levels, int count, bool unpack);

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;
};

} // namespace engine
