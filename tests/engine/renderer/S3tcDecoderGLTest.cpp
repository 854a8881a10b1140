#include "engine/platform/GLCall.h"
#include "engine/renderer/S3tcDecoder.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace engine;

namespace {

bool hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glcall::getString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name);
}

} // namespace

// The driver expands 5-bit channels by replication and interpolates by
// thirds; this decoder shifts them and uses x 21 >> 6. So alpha and which
// colour a pixel picks must agree; the colours may differ by the expansion
// (up to 7) plus the interpolation (up to 5).
TEST(S3tcDecoderGL, AgreesWithTheDriversDecodingWithinTheExpansionDifference)
{
    engine::testing::GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    if (!hasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP() << "the driver has no S3TC";

    struct Kind {
        int kind;
        GLenum format;
        int alphaTolerance;
    };
    const Kind kinds[] = {
        {1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0},
        {3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0},
        // Rounding of the interpolated alpha may differ by one.
        {5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 1},
    };
    constexpr int kGreenTolerance = 5;
    constexpr int kRedBlueTolerance = 12;
    constexpr int kSize = 32;
    constexpr size_t kBlocks = (kSize / 4) * (kSize / 4);
    std::mt19937 random(99);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind.kind);
        const size_t blockBytes = kind.kind == 1 ? 8 : 16;
        std::vector<uint8_t> packed(kBlocks * blockBytes);
        for (uint8_t& byte : packed)
            byte = uint8_t(random());
        for (size_t block = 0; block < kBlocks; ++block) {
            uint8_t* p = packed.data() + block * blockBytes;
            // Equal end points choose different alpha tables in the two decoders.
            if (kind.kind == 5 && p[0] == p[1])
                p[1] ^= 1;
            // A few blocks with equal colours, for DXT1's three-colour mode.
            uint8_t* colour = p + blockBytes - 8;
            if (block % 8 == 0)
                std::memcpy(colour + 2, colour, 2);
        }

        GLuint texture = 0;
        glcall::genTextures(1, &texture);
        glcall::bindTexture(GL_TEXTURE_2D, texture);
        while (glcall::getError() != GL_NO_ERROR) {
        }
        glcall::compressedTexImage2D(GL_TEXTURE_2D, 0, kind.format, kSize, kSize, 0, GLsizei(packed.size()),
                                     packed.data());
        ASSERT_EQ(glcall::getError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> expected(size_t(kSize) * kSize * 4);
        glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
        glcall::getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, expected.data());
        ASSERT_EQ(glcall::getError(), GLenum(GL_NO_ERROR));
        glcall::deleteTextures(1, &texture);

        std::vector<uint8_t> decoded(expected.size(), 0);
        s3tcDecode(packed.data(), decoded.data(), kSize, kSize, kind.kind);
        const int tolerances[4] = {kRedBlueTolerance, kGreenTolerance, kRedBlueTolerance, kind.alphaTolerance};
        for (size_t i = 0; i < decoded.size(); ++i) {
            const size_t pixel = i / 4;
            ASSERT_LE(std::abs(int(decoded[i]) - int(expected[i])), tolerances[i % 4])
                << "pixel " << pixel % kSize << "," << pixel / kSize << " channel " << i % 4 << ": "
                << int(decoded[i]) << " against the driver's " << int(expected[i]);
        }
    }
}
