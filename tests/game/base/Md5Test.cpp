/*
 * Tests the MD5 entry points against known vectors: the one-shot buffer digest, the hex string
 * form, the incremental context and the C-string hex helper that returns a per-thread buffer. Each
 * vector goes through every entry point. The incremental feeds use pieces below, at and above the
 * 64-byte block size.
 */
#include "game/base/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace {

// RFC 1321, appendix A.5.
struct Vector {
    const char* message;
    const char* digest;
};
const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Lower-case hex, high nibble first, two digits per byte, 32 digits in all.
std::string hex(const uint8_t digest[16])
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

} // namespace

TEST(Md5, TheRfcSuiteThroughEveryEntry)
{
    for (const Vector& v : kSuite) {
        const size_t length = std::strlen(v.message);
        uint8_t digest[16];
        Md5Buffer(v.message, length, digest);
        EXPECT_EQ(hex(digest), v.digest) << "Md5Buffer \"" << v.message << "\"";
        EXPECT_EQ(Md5HexString(v.message, length), v.digest) << "Md5HexString \"" << v.message << "\"";

        // Fed in uneven pieces, so that the block buffer fills across calls.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}}) {
            Md5Context context;
            // For the empty message no update runs, so Finish alone must give the empty digest.
            for (size_t offset = 0; offset < length; offset += piece)
                Md5Update(v.message + offset, std::min(piece, length - offset), context);
            uint8_t pieces[16];
            Md5Finish(context, pieces);
            EXPECT_EQ(hex(pieces), v.digest) << "pieces of " << piece << " of \"" << v.message << "\"";
        }

        // Skipped for the empty message, because the C-string helper returns empty text for it, as
        // the next test shows.
        if (length > 0) {
            EXPECT_STREQ(Md5Hex(v.message), v.digest);
        }
    }
}

TEST(Md5, HexOfTheEmptyTextIsEmptyWhileTheEmptyBufferHasADigest)
{
    EXPECT_STREQ(Md5Hex(""), "");
    EXPECT_STREQ(Md5Hex(nullptr), "");
    // A zero-length buffer, even from a null pointer, still hashes to the empty-message digest.
    EXPECT_EQ(Md5HexString(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, PaddingAroundTheBlockEdge)
{
    // 55, 56 and 64 bytes: the length fits into the first block, just does
    // not, and a whole block precedes the padding.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5HexString(std::string(c.length, 'a').data(), c.length), c.digest) << c.length;
}

TEST(Md5, EachThreadKeepsItsOwnHexBuffer)
{
    // The pointer is kept across the worker's call; a buffer shared between threads would be
    // overwritten by the worker's digest of "a".
    const char* mine = Md5Hex("abc");
    std::string theirs;
    std::thread worker([&theirs] { theirs = Md5Hex("a"); });
    worker.join();
    EXPECT_STREQ(mine, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(theirs, "0cc175b9c0f1b6a831c399e269772661");
}
