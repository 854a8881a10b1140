/*
 * Tests the container and decoder layer behind Image::initWithImageData: gzip and zlib inflation,
 * TXZ unpacking, and the header checks of PKM, PVR v2 and v3, DDS, KTX and TGA files, together
 * with the choice between handing compressed levels to the GPU and decoding them in software. The
 * fixture resets the global GPU capability set before and after each test, so a capability one
 * test enables stays inside it. Expected pixels come from the same software decoders the image
 * uses, and AllocationWatch checks that headers claiming huge sizes fail before any large buffer
 * is asked for.
 */
#include "engine/renderer/TextureContainers.h"

#include "engine/renderer/AtitcDecoder.h"
#include "engine/renderer/Etc1Decoder.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/PvrtcDecoder.h"
#include "engine/renderer/S3tcDecoder.h"
#include "engine/renderer/TgaImage.h"

#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/AllocationWatch.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

// Every test starts from a GPU that takes nothing, and leaves it so.
class TextureContainers : public ::testing::Test {
protected:
    void SetUp() override { Image::setGpuSupport({}); }
    void TearDown() override
    {
        Image::setGpuSupport({});
        // Also clears the global PVR premultiplied-alpha flag, which
        // Pvr2PlainLevelsPointIntoTheData sets.
        Image::setPVRImagesHavePremultipliedAlpha(false);
    }

    // Builds a capability set with one flag on, chosen by pointer to member, e.g.
    // support(&Image::GpuSupport::s3tc); every other flag is as default-constructed.
    static Image::GpuSupport support(bool Image::GpuSupport::*flag)
    {
        Image::GpuSupport s;
        s.*flag = true;
        return s;
    }
};

Bytes levelOf(const Image& image, int level)
{
    // The level index is not checked; callers first assert the mipmap count where it matters.
    const MipmapInfo& info = image.getMipmaps()[level];
    return Bytes(info.address, info.address + info.len);
}

bool decode(Image* image, const Bytes& file)
{
    return image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
}

// A DXT5 block: alpha end points, sixteen 3-bit alpha indices, then a
// colour part of red end points with every index 0.
Bytes dxt5Block(unsigned char a0, unsigned char a1, const std::vector<unsigned>& alphaIndices)
{
    Bytes block(16, 0);
    block[0] = a0;
    block[1] = a1;
    // Index i lands at bit 3 * i, so sixteen indices fill 48 bits; e.g. {2, 0} gives bits
    // 0b000010. Indices not given stay 0.
    uint64_t bits = 0;
    for (size_t i = 0; i < alphaIndices.size(); ++i)
        bits |= static_cast<uint64_t>(alphaIndices[i] & 7) << (3 * i);
    // The 48 bits go little-endian into bytes 2 to 7.
    for (int i = 0; i < 6; ++i)
        block[2 + i] = static_cast<unsigned char>(bits >> (8 * i));
    // Both colour end points sit in bytes 8 to 11; bytes 12 to 15 stay zero, so every colour index
    // is 0.
    putLittle16(block, 8, 0xF800);
    putLittle16(block, 10, 0xF800);
    return block;
}

} // namespace

// An output of just over 1 MiB checks that the output buffer grows past its first allocation and
// that every byte comes back; the caller frees out with std::free.
TEST_F(TextureContainers, InflateMemoryGrowsItsBufferPastTheFirstQuarterMegabyte)
{
    const Bytes original = noise((1 << 20) + 3, 1);
    const Bytes gz = gzipBytes(original);
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    ASSERT_EQ(inflateMemory(gz.data(), static_cast<ssize_t>(gz.size()), &out, &outLen), Z_OK);
    EXPECT_EQ(Bytes(out, out + outLen), original);
    std::free(out);

    // A zlib stream is recognised as well.
    uLongf packedLen = compressBound(original.size());
    Bytes packed(packedLen);
    ASSERT_EQ(compress(packed.data(), &packedLen, original.data(), original.size()), Z_OK);
    ASSERT_EQ(inflateMemory(packed.data(), static_cast<ssize_t>(packedLen), &out, &outLen), Z_OK);
    EXPECT_EQ(outLen, static_cast<ssize_t>(original.size()));
    std::free(out);
}

// A gzip stream missing its last 9 bytes, and one with two bytes flipped, both fail. On failure
// out is reset to null and outLen to 0, overwriting the non-null starting values.
TEST_F(TextureContainers, InflateMemoryRejectsCutAndCorruptStreams)
{
    const Bytes gz = gzipBytes(noise(1000, 2));
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    ssize_t outLen = 5;
    EXPECT_NE(inflateMemory(gz.data(), static_cast<ssize_t>(gz.size() - 9), &out, &outLen), Z_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outLen, 0);

    Bytes corrupt = gz;
    corrupt[20] ^= 0xFF;
    corrupt[21] ^= 0xFF;
    EXPECT_NE(inflateMemory(corrupt.data(), static_cast<ssize_t>(corrupt.size()), &out, &outLen), Z_OK);
    EXPECT_EQ(out, nullptr);
}

// inflateTXZBuffer returns the count of bytes unpacked along with a buffer the caller frees. The
// length the header announces is a big-endian word at offset 12.
TEST_F(TextureContainers, TxzReportsTheBytesItUnpacked)
{
    const Bytes original = noise(300, 3);
    Bytes file = txzBytes(original);
    unsigned char* out = nullptr;
    ASSERT_EQ(inflateTXZBuffer(file.data(), static_cast<ssize_t>(file.size()), &out), 300);
    EXPECT_EQ(Bytes(out, out + 300), original);
    std::free(out);

    // Announcing more than the stream holds leaves no unwritten tail behind.
    putBig32(file, 12, 310);
    ASSERT_EQ(inflateTXZBuffer(file.data(), static_cast<ssize_t>(file.size()), &out), 300);
    std::free(out);
}

TEST_F(TextureContainers, TxzLengthBeyondWhatItsStreamCouldHoldIsRefusedUnallocated)
{
    // 4 MiB of zeros pack into about 4 KiB: near deflate's largest ratio.
    const Bytes zeros(4u << 20, 0);
    Bytes file = txzBytes(zeros);
    unsigned char* out = nullptr;
    // This high-ratio file has to pass, so any bound on the announced length must allow it.
    ASSERT_EQ(inflateTXZBuffer(file.data(), static_cast<ssize_t>(file.size()), &out), 4 << 20);
    std::free(out);

    // 25 bytes announcing 256 MiB.
    Bytes small = txzBytes(Bytes{1, 2, 3});
    ASSERT_LT(small.size(), 32u);
    putBig32(small, 12, 256u << 20);
    // The watch covers both the direct call and the one through the image.
    AllocationWatch watch;
    EXPECT_EQ(inflateTXZBuffer(small.data(), static_cast<ssize_t>(small.size()), &out), -1);
    EXPECT_EQ(out, nullptr);
    ImageRef image;
    EXPECT_FALSE(decode(image.image, small));
    EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";
}

// pkmHeader takes encoded width and height, then real width and height. An encoded size must be
// the real one rounded up to a multiple of 4: 5 needs 8, 8 stays 8, so 8 for 4 and 4 for 5 both
// fail. A changed magic byte at offset 3, version byte at 5, or a big-endian format of 1 at offset
// 6 also fails.
TEST_F(TextureContainers, PkmHeaderValidity)
{
    struct Case {
        const char* name;
        Bytes header;
        bool valid;
    };
    Bytes badMagic = pkmHeader(8, 4, 5, 4);
    badMagic[3] = '!';
    Bytes badVersion = pkmHeader(8, 4, 5, 4);
    badVersion[5] = '1';
    Bytes badFormat = pkmHeader(8, 4, 5, 4);
    putBig16(badFormat, 6, 1);
    const std::vector<Case> cases = {
        {"encoded 8 for 5", pkmHeader(8, 4, 5, 4), true},
        {"encoded 8 for 8", pkmHeader(8, 8, 8, 8), true},
        {"encoded 8 for 4", pkmHeader(8, 4, 4, 4), false},
        {"encoded 4 for 5", pkmHeader(4, 4, 5, 4), false},
        {"height encoded 8 for 4", pkmHeader(8, 8, 8, 4), false},
        {"bad magic", badMagic, false},
        {"bad version", badVersion, false},
        {"format 1", badFormat, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(etc1PkmIsValid(c.header.data()), c.valid) << c.name;
}

// Without GPU support, PVRTC4A falls back to RGBA8888 and ETC to RGB888, while uncompressed
// formats pass unchanged. With PVRTC on, PVRTC2 stays as it is but ETC still falls back. ETC1
// counts as supported even on a bare GPU, DXT1 needs s3tc, and 42 is refused.
TEST_F(TextureContainers, DevicePixelFormats)
{
    EXPECT_EQ(getDevicePixelFormat(PixelFormat::PVRTC4A), PixelFormat::RGBA8888);
    EXPECT_EQ(getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);
    EXPECT_EQ(getDevicePixelFormat(PixelFormat::RGB565), PixelFormat::RGB565);
    Image::setGpuSupport(support(&Image::GpuSupport::pvrtc));
    EXPECT_EQ(getDevicePixelFormat(PixelFormat::PVRTC2), PixelFormat::PVRTC2);
    EXPECT_EQ(getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);

    EXPECT_TRUE(testFormatForPvr3Support(kPvr3Etc1));
    EXPECT_FALSE(testFormatForPvr3Support(kPvr3Dxt1));
    EXPECT_FALSE(testFormatForPvr3Support(0x0808080861726762ull)); // "bgra" 8888
    EXPECT_FALSE(testFormatForPvr3Support(42));
    Image::setGpuSupport(support(&Image::GpuSupport::s3tc));
    EXPECT_TRUE(testFormatForPvr3Support(kPvr3Dxt1));
}

TEST_F(TextureContainers, Pvr2PlainLevelsPointIntoTheData)
{
    // 2 x 2 then 1 x 1: the last level is counted as 2 x 2 pixels and cut to
    // what is left.
    const Bytes payload = noise(16 + 4, 4);
    ImageRef image;
    // The premultiplied flag is read at decode time: the same file gives true now and false once
    // the flag is cleared.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ASSERT_TRUE(decode(image.image, pvr2File(2, 2, 0x12, payload)));
    EXPECT_EQ(image->getFileType(), Image::Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getNumberOfMipmaps(), 2);
    // Not unpacked: the levels point into the file data rather than into decoded copies.
    EXPECT_FALSE(image->isUnpacked());
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(*image.image), payload);
    EXPECT_EQ(levelOf(*image.image, 0), Bytes(payload.begin(), payload.begin() + 16));
    EXPECT_EQ(levelOf(*image.image, 1), Bytes(payload.begin() + 16, payload.end()));

    Image::setPVRImagesHavePremultipliedAlpha(false);
    ImageRef plain;
    ASSERT_TRUE(decode(plain.image, pvr2File(2, 2, 0x12, payload)));
    EXPECT_FALSE(plain->hasPremultipliedAlpha());
}

// Refusals, each with all capabilities off unless set: a 3 x 2 image needs npot, the BGRA type
// needs bgra8888, type 0x20 is unknown, a header length of 17 at offset 20 exceeds the 16 data
// bytes, 15 bytes are short of a 2 x 2 level, and a width of twice kMaxDimension is too large.
TEST_F(TextureContainers, Pvr2RefusesWhatTheGpuOrTheFileCannotBack)
{
    const Bytes payload = noise(3 * 2 * 4, 5);
    ImageRef npot;
    EXPECT_FALSE(decode(npot.image, pvr2File(3, 2, 0x12, payload)));
    Image::setGpuSupport(support(&Image::GpuSupport::npot));
    ImageRef npotSupported;
    EXPECT_TRUE(decode(npotSupported.image, pvr2File(3, 2, 0x12, payload)));

    Image::setGpuSupport({});
    ImageRef bgra;
    EXPECT_FALSE(decode(bgra.image, pvr2File(2, 2, 0x1A, noise(16, 6))));
    Image::setGpuSupport(support(&Image::GpuSupport::bgra8888));
    ImageRef bgraSupported;
    ASSERT_TRUE(decode(bgraSupported.image, pvr2File(2, 2, 0x1A, noise(16, 6))));
    EXPECT_EQ(bgraSupported->getRenderFormat(), PixelFormat::BGRA8888);

    ImageRef unknownType;
    EXPECT_FALSE(decode(unknownType.image, pvr2File(2, 2, 0x20, noise(16, 6))));

    // The header claims more data than the file holds.
    Bytes longer = pvr2File(2, 2, 0x12, noise(16, 7));
    putLittle32(longer, 20, 17);
    ImageRef claimsMore;
    EXPECT_FALSE(decode(claimsMore.image, longer));

    // A level shorter than its pixels.
    ImageRef shortLevel;
    EXPECT_FALSE(decode(shortLevel.image, pvr2File(2, 2, 0x12, noise(15, 7))));

    ImageRef huge;
    EXPECT_FALSE(decode(huge.image, pvr2File(Image::kMaxDimension * 2, 2, 0x12, noise(16, 7))));
}

TEST_F(TextureContainers, Pvr2PvrtcIsDecodedInSoftwareLevelByLevel)
{
    // 4 x 4, 2 x 2, 1 x 1: each level takes 2 x 2 words of 8 bytes.
    const Bytes payload = noise(3 * 32, 8);
    ImageRef image;
    ASSERT_TRUE(decode(image.image, pvr2File(4, 4, 0x19, payload)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->isUnpacked());
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    const int sizes[] = {4, 2, 1};
    for (int level = 0; level < 3; ++level) {
        const int side = sizes[level];
        Bytes expected(static_cast<size_t>(side) * side * 4);
        // Level n's words start at 32 * n in the payload; each decodes to side * side * 4 bytes,
        // e.g. 16 for the 2 x 2 level.
        pvrtcDecompress(payload.data() + 32 * level, false, side, side, expected.data());
        EXPECT_EQ(levelOf(*image.image, level), expected) << "level " << level;
    }
    // getData points at level 0's decoded pixels.
    EXPECT_EQ(pixelsOf(*image.image), levelOf(*image.image, 0));

    // The decoder reads whole words: a last level cut short is refused.
    ImageRef cut;
    EXPECT_FALSE(decode(cut.image, pvr2File(4, 4, 0x19, noise(3 * 32 - 16, 8))));

    // A GPU that takes PVRTC leaves a format with no table entry.
    Image::setGpuSupport(support(&Image::GpuSupport::pvrtc));
    ImageRef supported;
    EXPECT_FALSE(decode(supported.image, pvr2File(4, 4, 0x19, payload)));
}

TEST_F(TextureContainers, Pvr3PlainImageSkipsItsMetadataAndStaysPremultiplied)
{
    const Bytes payload = noise(2 * 1 * 4, 9);
    // Both flag values leave the image premultiplied, and the 5-byte metadata block is skipped, so
    // level 0 is exactly the payload.
    for (uint32_t flags : {0u, 2u}) {
        ImageRef image;
        ASSERT_TRUE(decode(image.image, pvr3File(2, 1, kPvr3Rgba8888, 1, payload, flags, noise(5, 1))));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->getNumberOfMipmaps(), 1);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_EQ(levelOf(*image.image, 0), payload);
    }
}

TEST_F(TextureContainers, Pvr3EtcAndPvrtcAreDecodedInSoftware)
{
    // 5 x 3 ETC1: 2 x 1 blocks.
    const Bytes etc = noise(16, 10);
    ImageRef image;
    ASSERT_TRUE(decode(image.image, pvr3File(5, 3, kPvr3Etc1, 1, etc)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_TRUE(image->isUnpacked());
    Bytes expected(5 * 3 * 3);
    etc1DecodeImage(etc.data(), expected.data(), 5, 3, 15);
    EXPECT_EQ(pixelsOf(*image.image), expected);

    const Bytes pvrtc = noise(32, 11);
    ImageRef pvrtcImage;
    ASSERT_TRUE(decode(pvrtcImage.image, pvr3File(4, 4, kPvr3Pvrtc4, 1, pvrtc)));
    EXPECT_EQ(pvrtcImage->getRenderFormat(), PixelFormat::RGBA8888);
    Bytes expectedPvrtc(4 * 4 * 4);
    pvrtcDecompress(pvrtc.data(), false, 4, 4, expectedPvrtc.data());
    EXPECT_EQ(pixelsOf(*pvrtcImage.image), expectedPvrtc);
}

TEST_F(TextureContainers, Pvr3RefusesBadHeaders)
{
    ImageRef dxt;
    Image::setGpuSupport(support(&Image::GpuSupport::s3tc));
    // DXT1 in a PVR3 file is refused even with S3TC support on.
    EXPECT_FALSE(decode(dxt.image, pvr3File(4, 4, kPvr3Dxt1, 1, noise(8, 1))));

    Bytes metadata = pvr3File(2, 1, kPvr3Rgba8888, 1, noise(8, 1));
    // A metadata length of 9 at offset 48 runs past the end of the file.
    putLittle32(metadata, 48, 9);
    ImageRef longMetadata;
    EXPECT_FALSE(decode(longMetadata.image, metadata));

    ImageRef noLevels;
    EXPECT_FALSE(decode(noLevels.image, pvr3File(2, 1, kPvr3Rgba8888, 0, noise(8, 1))));

    ImageRef shortLevel;
    EXPECT_FALSE(decode(shortLevel.image, pvr3File(2, 1, kPvr3Rgba8888, 1, noise(7, 1))));

    ImageRef shortEtc;
    // 9 x 4 ETC1 needs 3 x 1 blocks, 24 bytes, but only 16 are given.
    EXPECT_FALSE(decode(shortEtc.image, pvr3File(9, 4, kPvr3Etc1, 1, noise(16, 1))));
}

// Decoding costs time by the pixel, and a few kilobytes of gzip hold
// megabytes of blocks: a texture of more pixels than a 1024 x 1024 one with
// its levels is refused before anything is decoded, whatever the format.
TEST_F(TextureContainers, SoftwareDecodingTakesNoMoreThanA1024SquareTextureWithItsLevels)
{
    // A 1024 x 1024 texture with all its levels has 1,398,101 pixels. Each case has 2048 x 1024 =
    // 2,097,152 pixels or more, so it is refused even with a complete payload, e.g. PVRTC 2-bit at
    // 4096 x 2048 gets its full 512 * 512 words of 8 bytes.
    const struct {
        const char* name;
        Bytes file;
    } refused[] = {
        {"PVRTC 2-bit 4096 x 2048", pvr3File(4096, 2048, 0, 1, Bytes(4096 / 8 * 2048 / 4 * 8, 0))},
        {"PVRTC 4-bit 2048 x 1024", pvr3File(2048, 1024, kPvr3Pvrtc4, 1, Bytes(2048 * 1024 / 2, 0))},
        {"ETC1 1024 x 2048", pvr3File(1024, 2048, kPvr3Etc1, 1, Bytes(1024 * 2048 / 2, 0))},
    };
    for (const auto& c : refused) {
        ImageRef image;
        EXPECT_FALSE(decode(image.image, c.file)) << c.name;
    }
    // The same bound holds for a bare PKM file with all 2048 x 1024 / 2 bytes of blocks present.
    Bytes pkm = pkmHeader(2048, 1024, 2048, 1024);
    pkm.resize(pkm.size() + 2048 * 1024 / 2, 0);
    ImageRef etc;
    EXPECT_FALSE(decode(etc.image, pkm));
}

TEST_F(TextureContainers, PkmDecodesFiveByThreePixels)
{
    const Bytes blocks = noise(16, 12);
    ImageRef image;
    // Encoded 8 x 4 gives 2 x 1 blocks, exactly the 16 bytes given, which decode to 5 x 3 RGB888
    // pixels.
    ASSERT_TRUE(decode(image.image, join(pkmHeader(8, 4, 5, 3), blocks)));
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getWidth(), 5);
    EXPECT_EQ(image->getHeight(), 3);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    Bytes expected(5 * 3 * 3);
    etc1DecodeImage(blocks.data(), expected.data(), 5, 3, 15);
    EXPECT_EQ(pixelsOf(*image.image), expected);

    ImageRef cut;
    // One byte short of the blocks fails, and so does a header of zero size.
    EXPECT_FALSE(decode(cut.image, join(pkmHeader(8, 4, 5, 3), noise(15, 12))));
    ImageRef empty;
    EXPECT_FALSE(decode(empty.image, join(pkmHeader(0, 0, 0, 0), blocks)));
}

TEST_F(TextureContainers, DdsDxt5AlphaVectorsHoldWhenDecodedInSoftware)
{
    // Two blocks side by side: a0 > a1 in the first, a0 < a1 in the second.
    const Bytes payload = join(dxt5Block(255, 0, {2, 0, 1, 7}), dxt5Block(0, 255, {6, 7, 2, 0}));
    ImageRef image;
    ASSERT_TRUE(decode(image.image, ddsFile(8, 4, 1, "DXT5", payload)));
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image->getDataLen(), 8 * 4 * 4);
    const unsigned char* pixels = image->getData();
    auto alphaAt = [&](int x, int y) { return pixels[(y * 8 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(0, 0), 218); // (6 x 255) / 7
    EXPECT_EQ(alphaAt(1, 0), 255);
    EXPECT_EQ(alphaAt(2, 0), 0);
    EXPECT_EQ(alphaAt(3, 0), (255 + 6 * 0) / 7);
    EXPECT_EQ(alphaAt(4, 0), 0);
    EXPECT_EQ(alphaAt(5, 0), 255);
    EXPECT_EQ(alphaAt(6, 0), 51); // (4 x 0 + 255) / 5
    EXPECT_EQ(alphaAt(7, 0), 0);
    // The first pixel is full red, with blue and green at zero.
    EXPECT_EQ(pixels[0], 248);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[2], 0);
}

TEST_F(TextureContainers, DdsLevelChainEndsAtOneByOne)
{
    // 16 x 8 has five levels: 64, 16, 8, 8 and 8 packed bytes.
    const Bytes payload = noise(104, 13);
    Image::setGpuSupport(support(&Image::GpuSupport::s3tc));
    ImageRef packed;
    ASSERT_TRUE(decode(packed.image, ddsFile(16, 8, 10, "DXT1", payload)));
    EXPECT_EQ(packed->getRenderFormat(), PixelFormat::S3TC_DXT1);
    EXPECT_TRUE(packed->isCompressed());
    ASSERT_EQ(packed->getNumberOfMipmaps(), 5);
    const int offsets[] = {0, 64, 80, 88, 96};
    const int sizes[] = {64, 16, 8, 8, 8};
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(packed->getMipmaps()[level].address, packed->getData() + offsets[level]);
        EXPECT_EQ(packed->getMipmaps()[level].len, sizes[level]);
    }

    Image::setGpuSupport({});
    ImageRef decoded;
    ASSERT_TRUE(decode(decoded.image, ddsFile(16, 8, 10, "DXT1", payload)));
    ASSERT_EQ(decoded->getNumberOfMipmaps(), 5);
    // Decoded levels are 16 * 8 * 4 = 512, 128, 32, 8 and 4 bytes, one after another.
    EXPECT_EQ(decoded->getDataLen(), 512 + 128 + 32 + 8 + 4);
    Bytes expected(16 * 8 * 4);
    s3tcDecode(payload.data(), expected.data(), 16, 8, 1);
    EXPECT_EQ(levelOf(*decoded.image, 0), expected);
    // Levels narrower than a block are left as the zeroed buffer was.
    EXPECT_EQ(levelOf(*decoded.image, 3), Bytes(8, 0));
    EXPECT_EQ(levelOf(*decoded.image, 4), Bytes(4, 0));

    ImageRef unknown;
    // DXT2 is refused, and so is a payload one byte short of 104.
    EXPECT_FALSE(decode(unknown.image, ddsFile(16, 8, 1, "DXT2", payload)));
    ImageRef cut;
    EXPECT_FALSE(decode(cut.image, ddsFile(16, 8, 10, "DXT1", noise(103, 13))));
}

TEST_F(TextureContainers, KtxAtcLevelsSkipTheirSizeFields)
{
    const Bytes level0 = noise(32, 14); // 8 x 8: four blocks
    const Bytes level1 = noise(8, 15); // 4 x 4: one block
    // Each KTX level is stored behind its size field; the levels match level0 and level1 exactly,
    // so those fields are skipped whether the data is passed through or decoded.
    const Bytes file = ktxFile(8, 8, 0x8C92, {level0, level1}, noise(12, 16));

    Image::setGpuSupport(support(&Image::GpuSupport::atitc));
    ImageRef packed;
    ASSERT_TRUE(decode(packed.image, file));
    EXPECT_EQ(packed->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(packed->getRenderFormat(), PixelFormat::ATC_RGB);
    ASSERT_EQ(packed->getNumberOfMipmaps(), 2);
    EXPECT_EQ(levelOf(*packed.image, 0), level0);
    EXPECT_EQ(levelOf(*packed.image, 1), level1);

    Image::setGpuSupport({});
    ImageRef decoded;
    ASSERT_TRUE(decode(decoded.image, file));
    EXPECT_EQ(decoded->getRenderFormat(), PixelFormat::RGBA8888);
    Bytes expected0(8 * 8 * 4);
    atitcDecode(level0.data(), expected0.data(), 8, 8, 1);
    Bytes expected1(4 * 4 * 4);
    atitcDecode(level1.data(), expected1.data(), 4, 4, 1);
    EXPECT_EQ(levelOf(*decoded.image, 0), expected0);
    EXPECT_EQ(levelOf(*decoded.image, 1), expected1);

    ImageRef unknown;
    EXPECT_FALSE(decode(unknown.image, ktxFile(8, 8, 0x1234, {level0, level1})));
    Bytes longKeyValues = file;
    // A key-value length of 0xFFFFFFF0 at offset 60 runs past the file and is refused.
    putLittle32(longKeyValues, 60, 0xFFFFFFF0);
    ImageRef keyValues;
    EXPECT_FALSE(decode(keyValues.image, longKeyValues));
}

TEST_F(TextureContainers, TgaSwapsColoursAndSkipsTheImageIdAndColourMap)
{
    // Two BGR pixels behind a 5-byte image ID and a 2-entry 24-bit colour map.
    Bytes file = tgaFile(2, 2, 1, 24, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          /* pixels */ 3, 2, 1, 6, 5, 4});
    // Byte 0 is the ID length, byte 1 marks a colour map, offset 5 holds its entry count and byte
    // 7 its entry size in bits.
    file[0] = 5;
    file[1] = 1;
    putLittle16(file, 5, 2);
    file[7] = 24;
    ImageRef image;
    ASSERT_TRUE(decode(image.image, file));
    EXPECT_EQ(image->getFileType(), Image::Format::TGA);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    // Each BGR pixel comes out as RGB: 3, 2, 1 becomes 1, 2, 3.
    EXPECT_EQ(pixelsOf(*image.image), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(TextureContainers, TgaRunLengthPackets)
{
    // 0x83 repeats the next pixel four times; 0x03 copies four pixels.
    const Bytes stream = {0x83, 1, 2, 3, 4, 0x03, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43};
    ImageRef image;
    // Type 10, 4 x 2 at 32 bits: four repeats plus four copies make all 8 pixels, and each BGRA
    // pixel comes out as RGBA, e.g. 1, 2, 3, 4 becomes 3, 2, 1, 4.
    ASSERT_TRUE(decode(image.image, tgaFile(10, 4, 2, 32, 0, stream)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(pixelsOf(*image.image), (Bytes{3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4,
                                             12, 11, 10, 13, 22, 21, 20, 23, 32, 31, 30, 33, 42, 41, 40, 43}));

    // A stream that ends before the last pixel is a cut file.
    const Bytes cutStream(stream.begin(), stream.end() - 1);
    // 18 header bytes plus the 21 stream bytes left; the loader returns a status object with no
    // pixels rather than null.
    const auto cut = tgaLoadBuffer(tgaFile(10, 4, 2, 32, 0, cutStream).data(), 18 + 21);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->status, TgaImage::kReadError);
    EXPECT_EQ(cut->imageData, nullptr);
}

TEST_F(TextureContainers, TgaDescriptorBitFiveFlipsTheRows)
{
    const Bytes rows = {1, 2, 3, 4, 5, 6};
    ImageRef flipped;
    // Grey 3 x 2 at 8 bits: descriptor bit 0x20 swaps the two rows, and without it they are kept
    // as stored.
    ASSERT_TRUE(decode(flipped.image, tgaFile(3, 3, 2, 8, 0x20, rows)));
    EXPECT_EQ(flipped->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(pixelsOf(*flipped.image), (Bytes{4, 5, 6, 1, 2, 3}));

    ImageRef kept;
    ASSERT_TRUE(decode(kept.image, tgaFile(3, 3, 2, 8, 0, rows)));
    EXPECT_EQ(pixelsOf(*kept.image), rows);
}

TEST_F(TextureContainers, TgaStatusCodes)
{
    struct Case {
        const char* name;
        Bytes file;
        int status;
    };
    // tgaFile takes image type, width, height, bits per pixel, descriptor and pixel bytes. Type 1
    // is colour-mapped and type 9 its run-length form; 2 x 2 at 24 bits needs 12 bytes, not 11.
    const std::vector<Case> cases = {
        {"header too short", Bytes(17, 0), TgaImage::kHeaderOrMemory},
        {"colour-mapped", tgaFile(1, 1, 1, 8, 0, {0}), TgaImage::kColourMapped},
        {"run-length colour-mapped", tgaFile(9, 1, 1, 8, 0, {0}), TgaImage::kUnsupported},
        {"pixels missing", tgaFile(2, 2, 2, 24, 0, Bytes(11, 0)), TgaImage::kReadError},
        {"no width", tgaFile(2, 0, 2, 24, 0, {}), TgaImage::kUnsupported},
        {"16-bit", tgaFile(2, 1, 1, 16, 0, {0x1F, 0x80}), TgaImage::kOk},
    };
    for (const Case& c : cases) {
        const auto tga = tgaLoadBuffer(c.file.data(), static_cast<ssize_t>(c.file.size()));
        ASSERT_NE(tga, nullptr) << c.name;
        EXPECT_EQ(tga->status, c.status) << c.name;
    }
    // Only a null buffer gives no status object at all.
    EXPECT_EQ(tgaLoadBuffer(nullptr, 10), nullptr);

    ImageRef rgb5a1;
    // A 16-bit true-colour pixel is kept as its raw two bytes in RGB5A1, while 16 bits on a grey
    // image fail to decode.
    ASSERT_TRUE(decode(rgb5a1.image, tgaFile(2, 1, 1, 16, 0, {0x1F, 0x80})));
    EXPECT_EQ(rgb5a1->getRenderFormat(), PixelFormat::RGB5A1);
    EXPECT_EQ(pixelsOf(*rgb5a1.image), (Bytes{0x1F, 0x80}));
    ImageRef greyOf16;
    EXPECT_FALSE(decode(greyOf16.image, tgaFile(3, 1, 1, 16, 0, {1, 2})));
}

TEST_F(TextureContainers, TgaHeadersAloneNeverSizeTheirPixels)
{
    // A depth byte of 0xFF would mean 31 bytes a pixel; run-length images
    // of 16384 x 16384 pixels from a few bytes; an ID field and colour map
    // that run past the end.
    const std::vector<Bytes> files = {
        {0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0xFF, 0x00},
        {0xFE, 0x31, 0x0A, 0x83, 0x1A, 0x1A, 0x08, 0x3F, 0xBE, 0xD8, 0x1A, 0xD8, 0x1A, 0x1A, 0x08, 0x3F, 0xD8, 0x1A},
        tgaFile(10, 16384, 16384, 32, 0, {0xFF, 1, 2, 3, 4}),
        tgaFile(10, 16384, 16384, 8, 0, Bytes(2000, 0xFF)),
        tgaFile(2, 16384, 16384, 24, 0, {}),
        tgaFile(10, 2, 2, 12, 0, {0x83, 1, 2}),
    };
    // Each file must fail in the loader with no pixel buffer, fail through the image too, and stay
    // within the small-input allocation limit.
    for (size_t f = 0; f < files.size(); ++f) {
        AllocationWatch watch;
        const auto tga = tgaLoadBuffer(files[f].data(), static_cast<ssize_t>(files[f].size()));
        // Failures still return a status object, so only a null buffer can end the loop here.
        ASSERT_NE(tga, nullptr);
        EXPECT_NE(tga->status, TgaImage::kOk) << "file " << f;
        EXPECT_EQ(tga->imageData, nullptr) << "file " << f;
        ImageRef image;
        EXPECT_FALSE(decode(image.image, files[f])) << "file " << f;
        EXPECT_TRUE(watch.withinSmallInputLimit()) << "file " << f << " asked for " << watch.largest() << " bytes";
    }

    // 128 pixels a packet: 2 packets of a header byte and one 16-bit pixel
    // are just enough for 256 pixels; a byte less is refused unread.
    ImageRef packed;
    EXPECT_TRUE(decode(packed.image, tgaFile(10, 16, 16, 16, 0, {0xFF, 1, 2, 0xFF, 3, 4})));
    // One byte short of the second packet's pixel is refused with a read error.
    const Bytes cut = tgaFile(10, 16, 16, 16, 0, {0xFF, 1, 2, 0xFF, 3});
    const auto refused = tgaLoadBuffer(cut.data(), static_cast<ssize_t>(cut.size()));
    EXPECT_EQ(refused->status, TgaImage::kReadError);
}

TEST_F(TextureContainers, TruncatedContainersFail)
{
    // Each file is complete, e.g. 8 x 8 DXT5 takes 4 blocks of 16 bytes, then one each for 4 x 4,
    // 2 x 2 and 1 x 1; the last TGA holds 8 repeats plus 8 copies for 4 x 4 pixels.
    const std::vector<Bytes> files = {
        pvr2File(4, 4, 0x12, noise(64 + 16 + 4, 20)),
        pvr2File(8, 8, 0x19, noise(32 + 32 + 32 + 32, 21)),
        pvr3File(4, 4, kPvr3Rgba8888, 1, noise(64, 22), 0, noise(7, 1)),
        pvr3File(8, 8, kPvr3Etc1, 1, noise(32, 23)),
        join(pkmHeader(8, 8, 8, 7), noise(32, 24)),
        ddsFile(8, 8, 4, "DXT5", noise(64 + 16 + 16 + 16, 25)),
        ktxFile(8, 8, 0x87EE, {noise(64, 26), noise(16, 27)}),
        tgaFile(2, 4, 4, 24, 0x20, noise(48, 28)),
        tgaFile(10, 4, 4, 32, 0, join(Bytes{0x87, 1, 2, 3, 4, 0x07}, noise(8 * 4, 29))),
    };
    for (bool gpuTakesAll : {false, true}) {
        Image::GpuSupport gpu;
        // Only s3tc, atitc and npot change, so both the pass-through and the software paths are
        // cut.
        gpu.s3tc = gpu.atitc = gpu.npot = gpuTakesAll;
        Image::setGpuSupport(gpu);
        for (size_t f = 0; f < files.size(); ++f) {
            const Bytes& file = files[f];
            {
                ImageRef whole;
                ASSERT_TRUE(decode(whole.image, file)) << "file " << f;
            }
            for (int k = 0; k < 10; ++k) {
                // Prefixes of k tenths of the file, k from 0 to 9: a 100-byte file is cut at 0, 10
                // and so on up to 90, so the empty buffer is tried as well.
                const Bytes cut(file.begin(), file.begin() + file.size() * k / 10);
                ImageRef image;
                EXPECT_FALSE(decode(image.image, cut)) << "file " << f << " cut at " << cut.size();
            }
        }
    }
}
