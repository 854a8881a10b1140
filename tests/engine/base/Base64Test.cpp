/*
 * Checks base64Encode, base64Decode and base64DecodeInto against fixed cases and round trips.
 * Encode and decode allocate their output and hand it to the caller, who frees it with std::free.
 * bytesOf reinterprets a string's bytes, embedded NULs included, for the unsigned-char interface.
 * The decode cases also fix lenient behaviour: characters outside the alphabet are skipped, an
 * unpadded final group is dropped, and '=' at a group boundary ends the input.
 */
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;

namespace {

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

TEST(Base64, EncodesGroupsWithPadding)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Every three input bytes become four characters, and one or two leftover bytes are padded
    // with '=' up to four. Strings built with an explicit length keep the zero bytes that a
    // literal would cut off.
    const std::vector<Case> cases = {
        { "", "" },
        { "a", "YQ==" },
        { "ab", "YWI=" },
        { "abc", "YWJj" },
        { "abcd", "YWJjZA==" },
        { std::string("\xFF\xFE\x00", 3), "//4A" },
        { std::string("\x00", 1), "AA==" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char* text = nullptr;
        const int length = base64Encode(bytesOf(c.bytes), static_cast<unsigned int>(c.bytes.size()), &text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(length, static_cast<int>(c.text.size()));
        // Reading the output as a C string also checks that it ends with a terminator not counted
        // in length.
        EXPECT_EQ(std::string(text), c.text);
        std::free(text);
    }
}

TEST(Base64, DecodesAndSkipsBytesOutsideTheAlphabet)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // The spaces, line breaks, NUL and punctuation inside the groups are all expected to be
    // skipped without error.
    const std::vector<Case> cases = {
        { "YQ==", "a" },
        { "YWI=", "ab" },
        { "YWJj", "abc" },
        { "YW Jj", "abc" },
        { "YW\r\nJj\n", "abc" },
        { std::string("YW\0Jj", 5), "abc" },
        { "YW*J-j", "abc" },
        { "//4A", std::string("\xFF\xFE\x00", 3) },
        // Without padding the last group is dropped silently.
        { "YQ", "" },
        { "YWJjZA", "abc" },
        // '=' at a group boundary ends the text.
        { "YWJj=YQ==", "abc" },
        { "=", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char* bytes = nullptr;
        const int length = base64Decode(bytesOf(c.text), static_cast<unsigned int>(c.text.size()), &bytes);
        // Even an empty result comes back as a non-null buffer that must be freed.
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length)), c.bytes);
        std::free(bytes);
    }
}

TEST(Base64, GroupCutAfterOneCharacterFails)
{
    // Each text ends with a group of one character before '=', which gives only six bits and so
    // not a whole byte.
    for (const std::string text : { "Y=", "YWJjY=" }) {
        SCOPED_TRACE(text);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Starts as a non-null value so the test can see decode reset it to nullptr on failure.
        unsigned char* bytes = reinterpret_cast<unsigned char*>(1);
        const int length = base64Decode(bytesOf(text), static_cast<unsigned int>(text.size()), &bytes);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(length, 0);
        EXPECT_EQ(bytes, nullptr);
        // The exact messages, with no trailing newline, are part of the expected behaviour.
        EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
        EXPECT_EQ(out, "Base64Utils: error decoding");
    }
}

TEST(Base64, DecodeIntoReportsTheBytesWrittenBeforeAnError)
{
    const std::string text = "YWJjY=";
    // Room for three bytes per four characters plus one spare: 6 * 3 / 4 + 1 = 5 bytes.
    std::vector<unsigned char> out(text.size() * 3 / 4 + 1);
    unsigned int outLength = 99;
    ::testing::internal::CaptureStderr();
    // Returns 1 for the error but still sets outLength to the three bytes from the complete first
    // group.
    EXPECT_EQ(base64DecodeInto(bytesOf(text), static_cast<unsigned int>(text.size()), out.data(), &outLength), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outLength, 3u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "abc");
}

TEST(Base64, RoundTripsEveryByteWithoutLineBreaks)
{
    // Sizes straddle multiples of three (57, 58, 59), which exercises every padding case at a
    // length where line breaks might appear.
    for (unsigned int size : { 1u, 2u, 3u, 57u, 58u, 59u, 256u, 1000u }) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> data(size);
        for (unsigned int i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 3);
        char* text = nullptr;
        const int textLength = base64Encode(data.data(), size, &text);
        ASSERT_NE(text, nullptr);
        // For example, 58 bytes give (58 + 2) / 3 * 4 = 80 characters.
        EXPECT_EQ(textLength, static_cast<int>((size + 2) / 3 * 4));
        EXPECT_EQ(std::string(text).find('\n'), std::string::npos);

        unsigned char* decoded = nullptr;
        const int length = base64Decode(reinterpret_cast<unsigned char*>(text), static_cast<unsigned int>(textLength), &decoded);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + length), data);
        std::free(text);
        std::free(decoded);
    }
}
