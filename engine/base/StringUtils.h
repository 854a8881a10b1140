#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::StringUtils {

// printf into a 100 KB buffer: longer output is cut to 102399 bytes. The
// result ends at the first zero byte. Empty when the buffer cannot be had or
// the format fails.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Strict conversions (no unpaired surrogates, no overlong or five- and
// six-byte forms, nothing above U+10FFFF).
enum class ConversionResult : int {
    Ok = 0,
    SourceExhausted = 1, // the input ends inside a character
    TargetExhausted = 2, // no room for the next character
    SourceIllegal = 3,
};

// Convert [source, sourceEnd) into [target, targetEnd). Both pointers are
// advanced past what was converted; on failure source stays at the start of
// the offending character.
ConversionResult convertUtf8ToUtf16(const char*& source, const char* sourceEnd,
                                    char16_t*& target, char16_t* targetEnd);
ConversionResult convertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd,
                                    char*& target, char* targetEnd);

// Strict UTF-8 to UTF-16 into a caller's buffer of bufferUnits units; true
// when the whole text was converted. The buffer is not zero-terminated here.
bool utf8ToUtf16Buffer(const char* utf8, size_t length, char16_t* buffer, size_t bufferUnits);

// Characters of a zero-terminated UTF-8 text; 0 when it is not well formed
// or ends inside a character.
size_t utf8CharCount(const char* utf8);

// On failure the output is left as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
// Accepts a leading byte-order mark in either byte order. On failure the
// output becomes empty.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);

// The text with every ill-formed piece (the longest start of a sequence that
// could still have become a character, or one stray byte) replaced by U+FFFD,
// so that it converts and splits like any well-formed text. Zero bytes stay.
std::string replaceInvalidUtf8(const std::string& text);

// Equal when ASCII letters are folded to one case, whatever the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

} // namespace engine::StringUtils
