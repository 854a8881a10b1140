/*
 * Tests Image's format detection, decoding, premultiplication and saving against fixture files
 * from ImageFixtures. Each file is built in memory and fed to initWithImageData or
 * initWithRawData, then checked through the getters, byte for byte or within a small tolerance
 * after lossy JPEG. File-path tests go through a TempDir and FileUtils search paths. Other cases
 * cover malformed envelopes, truncated files and files claiming more pixels than their bytes can
 * hold, where AllocationWatch checks that no large buffer was requested. Each Image sits in an
 * ImageRef, which releases its one reference at scope end.
 */
#include "engine/renderer/Image.h"

#include "engine/platform/FileUtils.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TempDir.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

// A missing or unreadable file gives an empty vector.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes solid(size_t pixels, const Bytes& pixel)
{
    Bytes out;
    for (size_t i = 0; i < pixels; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// The size assertion only ends this helper. Byte mismatches are reported one by one with their
// index.
void expectNear(const Bytes& actual, const Bytes& expected, int tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
}

// rows must hold 3 bytes per pixel, height rows of width pixels.
Bytes rgbPng(int width, int height, const Bytes& rows)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.rows = rows;
    return makePng(spec);
}

} // namespace

// A fresh Image holds nothing, yet already reports premultiplied alpha.
TEST(Image, StartsEmpty)
{
    ImageRef image;
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_FALSE(image->isUnpacked());
}

TEST(Image, DetectsTheKindByTheFirstBytes)
{
    const Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Pads the prefix with zeros up to size bytes.
    auto with = [](Bytes prefix, size_t size) {
        prefix.resize(size, 0);
        return prefix;
    };
    Bytes pvr2(52, 0);
    putText(pvr2, 44, "PVR!");
    Bytes pkm(16, 0);
    putText(pkm, 0, "PKM 10");
    putBig16(pkm, 8, 8);
    putBig16(pkm, 10, 4);
    putBig16(pkm, 12, 5);
    putBig16(pkm, 14, 4);

    struct Case {
        const char* name;
        Bytes data;
        Image::Format expected;
    };
    // Each kind needs a minimum length: one byte past the PNG signature, a fifth JPEG byte, a
    // thirteenth WEBP byte, and a full PVR or PKM header. DDS is known from 3 bytes and KTX from
    // 4.
    const std::vector<Case> cases = {
        {"bare PNG signature", png, Image::Format::UNKNOWN},
        {"PNG signature and one byte", with(png, 9), Image::Format::PNG},
        {"JPEG of 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"JPEG of 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"little-endian TIFF", with({'I', 'I', 0x2A, 0}, 5), Image::Format::TIFF},
        {"big-endian TIFF", with({'M', 'M', 0, 0x2A}, 5), Image::Format::TIFF},
        {"WEBP", with({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 13), Image::Format::WEBP},
        {"WEBP of 12 bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, Image::Format::UNKNOWN},
        {"PVR version 2", pvr2, Image::Format::PVR},
        {"PVR version 2 one byte short", Bytes(pvr2.begin(), pvr2.end() - 1), Image::Format::UNKNOWN},
        {"PVR version 3", with({'P', 'V', 'R', 3}, 52), Image::Format::PVR},
        {"PKM", pkm, Image::Format::ETC},
        {"PKM one byte short", Bytes(pkm.begin(), pkm.end() - 1), Image::Format::UNKNOWN},
        {"DDS", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"KTX", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"KTX of 3 bytes", {0xAB, 'K', 'T'}, Image::Format::UNKNOWN},
        {"anything else", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.data.data(), static_cast<ssize_t>(c.data.size())), c.expected) << c.name;
}

TEST(Image, BarePngSignatureIsNotAnImage)
{
    const Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    ImageRef image;
    // A bare signature, a null pointer with a length, and a zero length are each refused.
    EXPECT_FALSE(image->initWithImageData(png.data(), static_cast<ssize_t>(png.size())));
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(png.data(), 0));
}

TEST(Image, PalettePngWithTransparencyGivesPremultipliedRgba)
{
    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    // The first entry gets alpha 127. Premultiplying by (a + 1) >> 8 turns 200 into 200 * 128 >> 8
    // = 100, likewise 100 into 50 and 50 into 25. The second entry is opaque and stays as it is.
    spec.palette = {200, 100, 50, 10, 20, 30};
    spec.transparency = {127, 255};
    spec.rows = {0, 1};
    const Bytes file = makePng(spec);

    ImageRef image;
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(pixelsOf(*image.image), (Bytes{100, 50, 25, 127, 10, 20, 30, 255}));
}

TEST(Image, PngColourTypesMapToPixelFormats)
{
    struct Case {
        const char* name;
        PngSpec spec;
        PixelFormat format;
        Bytes pixels;
    };
    auto spec = [](int width, int colorType, int bitDepth, Bytes rows) {
        PngSpec s;
        s.width = width;
        s.height = 1;
        s.colorType = colorType;
        s.bitDepth = bitDepth;
        s.rows = std::move(rows);
        return s;
    };
    // 2-bit samples are widened in steps of 255 / 3 = 85. 16-bit samples keep their high byte, so
    // 0x1234 becomes 0x12.
    const std::vector<Case> cases = {
        // Four 2-bit samples 0, 1, 2, 3 in one byte.
        {"2-bit grey", spec(4, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), PixelFormat::I8, {0, 85, 170, 255}},
        {"8-bit grey", spec(2, PNG_COLOR_TYPE_GRAY, 8, {7, 250}), PixelFormat::I8, {7, 250}},
        {"grey and alpha", spec(1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}), PixelFormat::AI88, {200, 100}},
        {"16-bit RGB", spec(1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}), PixelFormat::RGB888,
         {0x12, 0xAB, 0xFF}},
        {"8-bit RGB", spec(2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), PixelFormat::RGB888, {1, 2, 3, 4, 5, 6}},
        {"1-bit palette", [] {
             PngSpec s;
             s.width = 3;
             s.height = 1;
             s.colorType = PNG_COLOR_TYPE_PALETTE;
             s.bitDepth = 1;
             s.palette = {0, 0, 0, 9, 8, 7};
             s.rows = {0xA0}; // 1, 0, 1
             return s;
         }(),
         PixelFormat::RGB888, {9, 8, 7, 0, 0, 0, 9, 8, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = makePng(c.spec);
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
        EXPECT_EQ(image->getRenderFormat(), c.format);
        // No case has alpha, so none is marked premultiplied.
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(*image.image), c.pixels);
    }
}

TEST(Image, InterlacedPngDecodesToTheSamePixels)
{
    PngSpec spec;
    spec.width = 9;
    spec.height = 7;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    // 9 x 7 is not a multiple of Adam7's 8 x 8 pattern, so several passes have uneven sizes.
    spec.rows = noise(9 * 7 * 3, 1);
    spec.interlaced = true;
    const Bytes file = makePng(spec);

    ImageRef image;
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(pixelsOf(*image.image), spec.rows);
}

TEST(Image, JpegColourSpacesMapToPixelFormats)
{
    struct Case {
        const char* name;
        int components;
        Bytes pixel;
        PixelFormat format;
        Bytes expected;
    };
    // Half black scales the colour by 128 / 255, so 200 becomes about 100.4 and then 100, within
    // the tolerance of 3.
    const std::vector<Case> cases = {
        {"grey", 1, {128}, PixelFormat::I8, {128}},
        {"YCbCr", 3, {200, 30, 60}, PixelFormat::RGB888, {200, 30, 60}},
        // Inverted CMYK as Adobe stores it: the colour scaled by K.
        {"CMYK", 4, {200, 100, 50, 255}, PixelFormat::RGB888, {200, 100, 50}},
        {"CMYK half black", 4, {200, 100, 50, 128}, PixelFormat::RGB888, {100, 50, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = makeJpeg(16, 8, c.components, solid(16 * 8, c.pixel));
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
        EXPECT_EQ(image->getFileType(), Image::Format::JPG);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->getWidth(), 16);
        EXPECT_EQ(image->getHeight(), 8);
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        expectNear(pixelsOf(*image.image), solid(16 * 8, c.expected), 3);
    }
}

TEST(Image, CorruptJpegFailsWithoutLeavingTheProcess)
{
    Bytes file = makeJpeg(16, 16, 3, noise(16 * 16 * 3, 2));
    // Wreck the frame header's marker: libjpeg's default handler would exit.
    for (size_t i = 2; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 1] = 0xCF; // an arithmetic-coding lossless frame nobody decodes
            break;
        }
    }
    ImageRef image;
    EXPECT_FALSE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    // A failed decode leaves no data behind.
    EXPECT_EQ(image->getData(), nullptr);
}

TEST(Image, PremultipliesRgba)
{
    // Alpha 0 zeroes the colour, alpha 255 leaves it as it is (255 * 256 >> 8 = 255), and alpha
    // 127 halves it.
    const Bytes pixels = {200, 100, 50, 127, 255, 255, 255, 0, 255, 128, 1, 255};
    ImageRef image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 3, 1));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    image->premultipliedAlpha();
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(*image.image), (Bytes{100, 50, 25, 127, 0, 0, 0, 0, 255, 128, 1, 255}));
}

TEST(Image, RgbaPngRowsArePremultipliedByteForByte)
{
    // Noise with the extreme alphas in it, 37 pixels a row: runs of four
    // pixels and a remainder.
    constexpr int kWidth = 37;
    constexpr int kHeight = 9;
    Bytes straight = noise(kWidth * kHeight * 4, 5);
    // The first three pixels get alphas 0, 255 and 1.
    straight[3] = 0;
    straight[7] = 255;
    straight[11] = 1;
    Bytes expected = straight;
    // Each colour becomes c * (a + 1) >> 8. For c = 255 and a = 1 that is 510 >> 8 = 1; for a = 0
    // it is 0.
    for (size_t i = 0; i < expected.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            expected[i + c] = static_cast<unsigned char>(expected[i + c] * (expected[i + 3] + 1u) >> 8);
    }
    // The same samples at 16 bits: each one's high byte, over a low byte
    // that stripping drops.
    Bytes wide;
    for (unsigned char sample : straight) {
        wide.push_back(sample);
        wide.push_back(0x5A);
    }

    struct Case {
        const char* name;
        int bitDepth;
        bool interlaced;
    };
    // Plain, interlaced and 16-bit files of the same samples must all give the expected bytes.
    for (const Case& c : {Case{"8-bit", 8, false}, Case{"8-bit interlaced", 8, true}, Case{"16-bit", 16, false}}) {
        SCOPED_TRACE(c.name);
        PngSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        spec.bitDepth = c.bitDepth;
        spec.rows = c.bitDepth == 16 ? wide : straight;
        spec.interlaced = c.interlaced;
        const Bytes file = makePng(spec);
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(*image.image), expected);
    }

    // The pass over a whole image gives the same bytes.
    ImageRef raw;
    // The four-argument form takes the byte count before the size.
    ASSERT_TRUE(raw->initWithRawData(straight.data(), static_cast<ssize_t>(straight.size()), kWidth, kHeight));
    raw->premultipliedAlpha();
    EXPECT_EQ(pixelsOf(*raw.image), expected);
}

TEST(Image, RawDataIsCopiedAsRgba)
{
    // The three-argument form takes width x height x 4 bytes. Changing the source afterwards
    // leaves the image untouched, which shows the data was copied.
    Bytes pixels(16, 0xFF);
    ImageRef image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 2, 2));
    pixels[0] = 0;
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_EQ(pixelsOf(*image.image), Bytes(16, 0xFF));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getBitsPerPixel(), 32u);
    EXPECT_FALSE(image->isCompressed());
}

TEST(Image, RawDataShorterThanItsSizeIsRefused)
{
    const Bytes pixels(15, 0xFF);
    ImageRef image;
    // 15 bytes fall short of the 16 needed for 2 x 2. A zero width or height and a null pointer
    // are refused too.
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 15, 2, 2));
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 15, 0, 2));
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 15, 2, 0));
    EXPECT_FALSE(image->initWithRawData(nullptr, 16, 2, 2));
    EXPECT_EQ(image->getData(), nullptr);
    // More than needed is fine; only width x height x 4 bytes are taken.
    const Bytes more(20, 7);
    ASSERT_TRUE(image->initWithRawData(more.data(), 20, 2, 2));
    EXPECT_EQ(image->getDataLen(), 16);
}

TEST(Image, UnwrapsGzipAndTxzEnvelopes)
{
    const Bytes rows = noise(5 * 3 * 3, 3);
    const Bytes png = rgbPng(5, 3, rows);
    // Gzip and TXZ versions 0 and 2 must all unwrap to the same PNG.
    for (const Bytes& file : {gzipBytes(png), txzBytes(png, 0), txzBytes(png, 2)}) {
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(pixelsOf(*image.image), rows);
    }
}

TEST(Image, RefusesBadTxzHeaders)
{
    const Bytes png = rgbPng(2, 2, noise(12, 4));
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    // Version 3, the "TXZp" text (with and without version 1), compression type 1 and each bad
    // announced length must all be refused.
    cases.push_back({"version 3", txzBytes(png, 3)});
    Bytes enciphered = txzBytes(png, 0);
    putText(enciphered, 0, "TXZp");
    cases.push_back({"enciphered without a key", enciphered});
    Bytes encipheredV1 = txzBytes(png, 1);
    putText(encipheredV1, 0, "TXZp");
    cases.push_back({"enciphered version 1", encipheredV1});
    Bytes compression = txzBytes(png);
    putBig16(compression, 4, 1);
    cases.push_back({"compression type 1", compression});
    Bytes huge = txzBytes(png);
    putBig32(huge, 12, 0xFFFFFFFF);
    cases.push_back({"4 GiB announced", huge});
    Bytes empty = txzBytes(png);
    putBig32(empty, 12, 0);
    cases.push_back({"nothing announced", empty});
    Bytes small = txzBytes(png);
    // Announces one byte less than the PNG really unpacks to.
    putBig32(small, 12, static_cast<uint32_t>(png.size() - 1));
    cases.push_back({"less announced than packed", small});

    for (const Case& c : cases) {
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(c.file.data(), static_cast<ssize_t>(c.file.size()))) << c.name;
    }
}

TEST(Image, ReadsFilesThroughTheFileUtilities)
{
    TempDir dir;
    const Bytes rows = noise(3 * 2 * 3, 11);
    const Bytes png = rgbPng(3, 2, rows);
    // write returns the full path, which getFilePath must report for both lookups.
    const std::string path = dir.write("pics/a.png", std::string(png.begin(), png.end()));
    // This changes the FileUtils instance's search paths for later tests as well.
    FileUtils::getInstance()->setSearchPaths({dir.path() + "pics/"});

    ImageRef byName;
    ASSERT_TRUE(byName->initWithImageFile("a.png"));
    EXPECT_EQ(byName->getFilePath(), path);
    EXPECT_EQ(pixelsOf(*byName.image), rows);

    ImageRef byFullPath;
    ASSERT_TRUE(byFullPath->initWithImageFileThreadSafe(path));
    EXPECT_EQ(byFullPath->getFilePath(), path);
    EXPECT_EQ(byFullPath->getRenderFormat(), PixelFormat::RGB888);

    ImageRef missing;
    EXPECT_FALSE(missing->initWithImageFile("missing.png"));
    EXPECT_FALSE(missing->initWithImageFileThreadSafe(dir.path() + "missing.png"));
    ImageRef empty;
    dir.write("pics/empty.png", "");
    // An empty file found on the search path is refused like a missing one.
    EXPECT_FALSE(empty->initWithImageFile("empty.png"));
}

TEST(Image, SavesPngWithoutAlpha)
{
    TempDir dir;
    // Alphas 255, 128, 0 and 6. The saved PNG drops alpha without premultiplying, so each colour
    // comes back unchanged.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
    ImageRef image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 2, 2));
    // An upper-case extension is accepted.
    const std::string path = dir.path() + "shot.PNG";
    ASSERT_TRUE(image->saveToFile(path));

    const Bytes file = readFile(path);
    ImageRef loaded;
    ASSERT_TRUE(loaded->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(loaded->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(pixelsOf(*loaded.image), (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}));
}

TEST(Image, SavesJpeg)
{
    TempDir dir;
    const Bytes pixel = {200, 40, 90};
    const Bytes file = rgbPng(16, 16, solid(256, pixel));
    ImageRef image;
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    const std::string path = dir.path() + "shot.jpg";
    ASSERT_TRUE(image->saveToFile(path));

    const Bytes saved = readFile(path);
    ImageRef loaded;
    ASSERT_TRUE(loaded->initWithImageData(saved.data(), static_cast<ssize_t>(saved.size())));
    EXPECT_EQ(loaded->getFileType(), Image::Format::JPG);
    expectNear(pixelsOf(*loaded.image), solid(256, pixel), 3);
}

TEST(Image, RefusesToSaveOtherKindsAndFormats)
{
    TempDir dir;
    ImageRef rgba;
    ASSERT_TRUE(rgba->initWithRawData(Bytes(16, 1).data(), 2, 2));
    // The RGBA image is refused as .jpeg, as .bmp, with no extension, and into a folder that does
    // not exist.
    EXPECT_FALSE(rgba->saveToFile(dir.path() + "shot.jpeg"));
    EXPECT_FALSE(rgba->saveToFile(dir.path() + "shot.bmp"));
    EXPECT_FALSE(rgba->saveToFile(dir.path() + "shot"));
    EXPECT_FALSE(rgba->saveToFile(dir.path() + "missing/folder/shot.png"));

    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.rows = {1, 2};
    const Bytes grey = makePng(spec);
    ImageRef image;
    ASSERT_TRUE(image->initWithImageData(grey.data(), static_cast<ssize_t>(grey.size())));
    // An I8 image and an empty image cannot be saved.
    EXPECT_FALSE(image->saveToFile(dir.path() + "grey.png"));
    ImageRef empty;
    EXPECT_FALSE(empty->saveToFile(dir.path() + "empty.png"));
}

TEST(Image, PngPixelsItsBytesCannotHoldAreRefusedUnallocated)
{
    // Signature, a header of 16384 x 16384 RGBA pixels, a few packed bytes:
    // 68 bytes.
    const auto chunk = [](const char* type, const Bytes& data) {
        Bytes out(4);
        putBig32(out, 0, static_cast<uint32_t>(data.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        Bytes crc(4);
        putBig32(crc, 0, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
        return join(join(out, typed), crc);
    };
    // Width, height, depth 8 and the colour type are set. The compression, filter and interlace
    // bytes stay zero.
    Bytes header(13, 0);
    putBig32(header, 0, 16384);
    putBig32(header, 4, 16384);
    header[8] = 8;
    header[9] = PNG_COLOR_TYPE_RGB_ALPHA;
    uLongf packedLen = 64;
    Bytes packed(packedLen);
    const Bytes zeros(64, 0);
    ASSERT_EQ(compress(packed.data(), &packedLen, zeros.data(), zeros.size()), Z_OK);
    packed.resize(packedLen);
    const Bytes file = join(join(join(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, chunk("IHDR", header)),
                                 chunk("IDAT", packed)),
                            chunk("IEND", {}));
    ASSERT_LT(file.size(), 80u);
    // AllocationWatch records the largest allocation made while it lives.
    AllocationWatch watch;
    ImageRef image;
    EXPECT_FALSE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";

    // Zeros pack near deflate's largest ratio: such a file still decodes.
    PngSpec flat;
    flat.width = 2048;
    flat.height = 2048;
    flat.colorType = PNG_COLOR_TYPE_GRAY;
    flat.rows = Bytes(2048 * 2048, 0);
    // The test expects this picture, far larger than its file, to decode. Refusal must therefore
    // not come from size alone.
    const Bytes dense = makePng(flat);
    ImageRef decoded;
    EXPECT_TRUE(decoded->initWithImageData(dense.data(), static_cast<ssize_t>(dense.size())));
}

TEST(Image, JpegPixelsItsBytesCannotHoldAreRefusedUnallocated)
{
    // An 8 x 8 picture whose frame says 16384 x 16384: libjpeg would make up
    // the missing rows.
    const Bytes claim = withJpegFrameSize(makeJpeg(8, 8, 3, noise(8 * 8 * 3, 5), 50), 16384, 16384);
    ASSERT_LT(claim.size(), 1024u);
    {
        AllocationWatch watch;
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(claim.data(), static_cast<ssize_t>(claim.size())));
        EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";
    }

    // A flat picture at Huffman coding's least, a bit a block and a few
    // bytes of headers, still decodes.
    const Bytes flat = makeLeanJpeg(2048, 2048, Bytes(2048 * 2048, 128));
    // 2048 * 2048 / 64 = 65536 blocks at one bit each is 8192 bytes, plus 256 bytes for headers.
    ASSERT_LT(flat.size(), 2048u * 2048u / 64u / 8u + 256u);
    ImageRef decoded;
    ASSERT_TRUE(decoded->initWithImageData(flat.data(), static_cast<ssize_t>(flat.size())));
    EXPECT_EQ(decoded->getWidth(), 2048);
    // == instead of EXPECT_EQ, so a failure does not print two 4 MiB vectors.
    EXPECT_TRUE(pixelsOf(*decoded.image) == Bytes(2048 * 2048, 128));
}

TEST(Image, TruncatedPngAndJpegFilesFail)
{
    PngSpec palette;
    palette.width = 16;
    palette.height = 16;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = noise(48, 5);
    palette.transparency = {0, 100, 200};
    palette.rows = noise(256, 6);
    // Keeps indices within the 16 palette entries. Only the first three entries have a
    // transparency value.
    for (unsigned char& index : palette.rows)
        index %= 16;

    const Bytes png = rgbPng(32, 32, noise(32 * 32 * 3, 7));
    const std::vector<Bytes> files = {
        png,
        makePng(palette),
        makeJpeg(64, 64, 3, noise(64 * 64 * 3, 8)),
        makeJpeg(64, 64, 1, noise(64 * 64, 9)),
        makeJpeg(64, 64, 4, noise(64 * 64 * 4, 10)),
        gzipBytes(png),
        txzBytes(png),
    };
    for (size_t f = 0; f < files.size(); ++f) {
        const Bytes& file = files[f];
        {
            // The whole file must decode first, so a failure below comes from cutting alone.
            ImageRef whole;
            ASSERT_TRUE(whole->initWithImageData(file.data(), static_cast<ssize_t>(file.size()))) << "file " << f;
        }
        for (int k = 0; k < 10; ++k) {
            // k runs 0 to 9, so a 1000-byte file is cut at 0, 100, ..., 900 bytes.
            const size_t length = file.size() * k / 10;
            // A copy of exactly that length, so that the sanitizer sees any read past it.
            const Bytes cut(file.begin(), file.begin() + length);
            ImageRef image;
            EXPECT_FALSE(image->initWithImageData(cut.data(), static_cast<ssize_t>(cut.size())))
                << "file " << f << " cut at " << length;
        }
    }
}
