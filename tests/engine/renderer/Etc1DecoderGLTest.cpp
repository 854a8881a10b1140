/*
 * Checks etc1DecodeImage against the GL driver. Random ETC1 blocks are uploaded as an ETC2 RGB8
 * texture, drawn 1:1 by drawAndRead and read back. The same bytes decoded on the CPU must then
 * match byte for byte, including image sizes that are not multiples of 4.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/Etc1Decoder.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

namespace {

// ETC2 RGB8 reads every ETC1 block the same way, as long as no differential
// sum leaves 0..31 (those bit patterns are ETC2's extra modes).
constexpr GLenum kCompressedRgb8Etc2 = 0x9274;

// Fills count 8-byte blocks with random bytes. For blocks with bit 1 of byte 3 set, each of bytes
// 0..2 is read as a five-bit base and a signed three-bit delta, where low bits 4..7 mean -4..-1. A
// byte such as 0xFB (base 31, delta 3, sum 34) has its delta cleared to 0xF8.
std::vector<uint8_t> randomEtc1Blocks(size_t count, std::mt19937& random)
{
    std::vector<uint8_t> data(count * 8);
    for (uint8_t& byte : data)
        byte = uint8_t(random());
    for (size_t block = 0; block < count; ++block) {
        uint8_t* p = data.data() + block * 8;
        if ((p[3] & 2) == 0)
            continue;
        for (int channel = 0; channel < 3; ++channel) {
            const int base = p[channel] >> 3;
            const int delta = (p[channel] & 4) ? int(p[channel] & 7) - 8 : int(p[channel] & 7);
            if (base + delta < 0 || base + delta > 31)
                p[channel] &= 0xF8; // delta 0
        }
    }
    return data;
}

// Draws the texture 1:1 with nearest filtering and reads the pixels back, row
// 0 first. (The driver cannot hand an ETC2 texture back through glGetTexImage.)
std::vector<uint8_t> drawAndRead(GLuint texture, int width, int height)
{
    // The viewport equals the texture size and the quad spans clip space with texture coordinates
    // 0..1, so each window pixel samples one texel. Dither and blend off, with GL_REPLACE, keep
    // the read colour equal to the texel.
    glcall::viewport(0, 0, width, height);
    glcall::disable(GL_DITHER);
    glcall::disable(GL_BLEND);
    glcall::enable(GL_TEXTURE_2D);
    glcall::bindTexture(GL_TEXTURE_2D, texture);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(-1.f, -1.f);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(1.f, -1.f);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(1.f, 1.f);
    glTexCoord2f(0.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    glcall::disable(GL_TEXTURE_2D);
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    glcall::readBuffer(GL_BACK);
    // Alignment 1 packs rows at width * 3 bytes, matching the CPU decoder's stride even for width
    // 13 (39 bytes).
    glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
    glcall::readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

TEST(Etc1DecoderGL, MatchesTheDriversEtc2Rgb8Decoding)
{
    engine::testing::GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);

    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{64, 64}, {13, 7}, {5, 3}};
    // A fixed seed gives the same blocks on every run, so a failure repeats.
    std::mt19937 random(2024);
    for (const Size& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        const size_t blocks = size_t((size.width + 3) / 4) * size_t((size.height + 3) / 4);
        const std::vector<uint8_t> packed = randomEtc1Blocks(blocks, random);

        GLuint texture = 0;
        glcall::genTextures(1, &texture);
        glcall::bindTexture(GL_TEXTURE_2D, texture);
        // Drains errors left by earlier calls, so the check after the upload sees only the
        // upload's own error.
        while (glcall::getError() != GL_NO_ERROR) {
        }
        glcall::compressedTexImage2D(GL_TEXTURE_2D, 0, kCompressedRgb8Etc2, size.width, size.height, 0,
                                     GLsizei(packed.size()), packed.data());
        ASSERT_EQ(glcall::getError(), GLenum(GL_NO_ERROR)) << "the driver refused ETC2 RGB8";
        const std::vector<uint8_t> expected = drawAndRead(texture, size.width, size.height);
        ASSERT_EQ(glcall::getError(), GLenum(GL_NO_ERROR));
        glcall::deleteTextures(1, &texture);

        std::vector<uint8_t> decoded(expected.size());
        // A stride of width * 3 matches the tightly packed readback.
        etc1DecodeImage(packed.data(), decoded.data(), unsigned(size.width), unsigned(size.height),
                        unsigned(size.width) * 3);
        for (size_t i = 0; i < decoded.size(); ++i) {
            const size_t pixel = i / 3;
            ASSERT_EQ(decoded[i], expected[i]) << "pixel " << pixel % size.width << "," << pixel / size.width
                                               << " channel " << i % 3;
        }
    }
}
