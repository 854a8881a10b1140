/*
 * Strictly converts text between UTF-8 and UTF-16, counts and repairs UTF-8, and provides
 * printf-style formatting and a few character tests. The helpers in the anonymous namespace
 * classify lead and continuation bytes, check one sequence and decode it. The conversion loops,
 * utf8CharCount and replaceInvalidUtf8 are all built on these helpers. The pointer-level
 * converters do the actual work. The std::string wrappers size their outputs so that only bad
 * input can make them fail.
 */
#include "engine/base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace engine::StringUtils {

namespace {

// vsnprintf keeps one byte for the terminating zero, so the output is cut to one byte less than
// this size.
constexpr size_t kFormatBufferSize = 100 * 1024;

// Bytes a lead byte announces, including itself. Stray continuation bytes
// announce one and are rejected as illegal afterwards.
int announcedLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    // Leads from 0xF8 up announce five or six bytes. isLegalUtf8 then rejects them because they
    // are not multi-byte leads.
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Whether the byte can start a sequence of two to four bytes.
bool isMultiByteLead(unsigned char lead)
{
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up would go
    // beyond U+10FFFF, so both are left out.
    return lead >= 0xC2 && lead <= 0xF4;
}

// Whether the byte after a multi-byte lead may follow it: the range rules out
// overlong forms, surrogates and values beyond U+10FFFF.
bool isSecondByteFor(unsigned char lead, unsigned char next)
{
    // Example: E0 80 80 would be an overlong zero, so after E0 the second byte must be at least
    // 0xA0. ED A0 80 would decode to D800, so after ED the second byte must stay below 0xA0.
    switch (lead) {
    case 0xE0:
        return next >= 0xA0 && next <= 0xBF;
    case 0xED:
        return next >= 0x80 && next <= 0x9F;
    case 0xF0:
        return next >= 0x90 && next <= 0xBF;
    case 0xF4:
        return next >= 0x80 && next <= 0x8F;
    default:
        return isContinuation(next);
    }
}

// Well-formed UTF-8 of the given announced length: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool isLegalUtf8(const unsigned char* s, int length)
{
    // Callers must make sure that length bytes can be read. The converter compares length with
    // sourceEnd, and utf8CharCount checks for a zero byte first.
    const unsigned char lead = s[0];
    if (length == 1)
        return lead < 0x80;
    if (!isMultiByteLead(lead) || !isSecondByteFor(lead, s[1]))
        return false;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(s[i]))
            return false;
    }
    return true;
}

char32_t decodeUtf8(const unsigned char* s, int length)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Each continuation byte adds six bits. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t value = s[0] & kLeadMask[length];
    for (int i = 1; i < length; ++i)
        value = (value << 6) | (s[i] & 0x3F);
    return value;
}

bool isHighSurrogate(char32_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool isLowSurrogate(char32_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

} // namespace

std::string format(const char* format, ...)
{
    // With nothrow new, a failed allocation returns an empty string instead of throwing.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer)
        return {};

    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    // After a format error the buffer's contents are unspecified.
    if (written < 0)
        return {};
    // vsnprintf zero-terminates even output it had to cut, so this read stays inside the buffer.
    return std::string(buffer.get());
}

ConversionResult convertUtf8ToUtf16(const char*& source, const char* sourceEnd,
                                    char16_t*& target, char16_t* targetEnd)
{
    // source moves only after a character has been fully written. On any failure it therefore
    // points at that character's start, and target keeps the units already written.
    while (source < sourceEnd) {
        const auto* s = reinterpret_cast<const unsigned char*>(source);
        const int length = announcedLength(*s);
        // This runs before validation, so isLegalUtf8 never reads past sourceEnd.
        if (length > sourceEnd - source)
            return ConversionResult::SourceExhausted;
        if (!isLegalUtf8(s, length))
            return ConversionResult::SourceIllegal;

        const char32_t ch = decodeUtf8(s, length);
        if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
            return ConversionResult::SourceIllegal;

        if (ch <= 0xFFFF) {
            if (target >= targetEnd)
                return ConversionResult::TargetExhausted;
            *target++ = static_cast<char16_t>(ch);
        } else {
            if (targetEnd - target < 2)
                return ConversionResult::TargetExhausted;
            // Example: U+1F600 gives offset 0xF600, high unit 0xD800 + 0x3D = 0xD83D and low unit
            // 0xDC00 + 0x200 = 0xDE00.
            const char32_t offset = ch - 0x10000;
            *target++ = static_cast<char16_t>(0xD800 + (offset >> 10));
            *target++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
        source += length;
    }
    return ConversionResult::Ok;
}

ConversionResult convertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd,
                                    char*& target, char* targetEnd)
{
    while (source < sourceEnd) {
        // Each failure path below resets source to start, even after a high surrogate was
        // consumed.
        const char16_t* start = source;
        char32_t ch = *source++;
        if (isHighSurrogate(ch)) {
            if (source >= sourceEnd) {
                source = start;
                return ConversionResult::SourceExhausted;
            }
            if (!isLowSurrogate(*source)) {
                source = start;
                return ConversionResult::SourceIllegal;
            }
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (*source++ - 0xDC00);
        } else if (isLowSurrogate(ch)) {
            source = start;
            return ConversionResult::SourceIllegal;
        }

        const int length = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (targetEnd - target < length) {
            source = start;
            return ConversionResult::TargetExhausted;
        }
        static constexpr unsigned char kLeadMark[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
        // Continuation bytes are filled from the end. Example: 0xE9 has length 2, so target[1] =
        // 0xA9, ch drops to 0x3, and the lead becomes 0xC3.
        for (int i = length - 1; i > 0; --i) {
            target[i] = static_cast<char>(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        target[0] = static_cast<char>(kLeadMark[length] | ch);
        target += length;
    }
    return ConversionResult::Ok;
}

bool utf8ToUtf16Buffer(const char* utf8, size_t length, char16_t* buffer, size_t bufferUnits)
{
    // Empty input succeeds before the null checks, so null pointers with zero length are accepted.
    if (length == 0)
        return true;
    if (!utf8 || !buffer)
        return false;
    const char* source = utf8;
    char16_t* target = buffer;
    return convertUtf8ToUtf16(source, utf8 + length, target, buffer + bufferUnits)
        == ConversionResult::Ok;
}

size_t utf8CharCount(const char* utf8)
{
    // Empty text also gives 0, the same result as invalid text.
    if (!utf8)
        return 0;
    size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        const int length = announcedLength(*p);
        // Stop at the terminator: a character cut by it makes the text invalid.
        for (int i = 1; i < length; ++i) {
            if (p[i] == 0)
                return 0;
        }
        if (!isLegalUtf8(p, length))
            return 0;
        p += length;
        ++count;
    }
    return count;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    if (utf8.empty()) {
        outUtf16.clear();
        return true;
    }
    // No character takes more UTF-16 units than UTF-8 bytes: one to three bytes give one unit,
    // four bytes give two. The extra unit therefore always stays zero, which lets c_str end the
    // text.
    std::u16string buffer(utf8.size() + 1, u'\0');
    if (!utf8ToUtf16Buffer(utf8.data(), utf8.size(), buffer.data(), buffer.size()))
        return false;
    // An encoded U+0000 ends the text.
    outUtf16.assign(buffer.c_str());
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8)
{
    if (utf16.empty()) {
        outUtf8.clear();
        return true;
    }

    std::u16string swapped;
    const std::u16string* input = &utf16;
    // A byte-swapped mark means the whole text is in the other byte order, so every unit is
    // swapped before conversion.
    if (utf16[0] == 0xFFFE) {
        swapped = utf16;
        for (char16_t& unit : swapped)
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        input = &swapped;
    }
    const char16_t* source = input->data();
    const char16_t* sourceEnd = source + input->size();
    if (*source == 0xFEFF)
        ++source;

    // One unit gives at most three bytes, and a surrogate pair gives four, so four bytes per unit
    // never exhausts the target.
    outUtf8.assign(utf16.size() * 4 + 1, '\0');
    char* target = outUtf8.data();
    if (convertUtf16ToUtf8(source, sourceEnd, target, outUtf8.data() + outUtf8.size())
        != ConversionResult::Ok) {
        outUtf8.clear();
        return false;
    }
    // target has been advanced past the last byte written, so this trims the unused tail.
    outUtf8.resize(static_cast<size_t>(target - outUtf8.data()));
    return true;
}

std::string replaceInvalidUtf8(const std::string& text)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Stray continuation bytes and bytes that cannot lead a character are each replaced on
        // their own.
        if (!isMultiByteLead(lead)) {
            out += kReplacement;
            ++i;
            continue;
        }
        const size_t length = static_cast<size_t>(announcedLength(lead));
        size_t k = 1;
        // Counts how far the sequence stays valid, stopping at the end of the text.
        while (k < length && i + k < n) {
            const unsigned char next = s[i + k];
            // The second byte must fall in the lead's own range; later bytes only need to be
            // continuation bytes.
            if (k == 1 ? !isSecondByteFor(lead, next) : !isContinuation(next))
                break;
            ++k;
        }
        if (k == length)
            out.append(text, i, length);
        else
            out += kReplacement;
        // Example: E2 82 followed by 'A' stops at k = 2. The two bytes become one replacement, and
        // 'A' is handled next.
        i += k;
    }
    return out;
}

bool isUnicodeSpace(char16_t ch)
{
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0
        || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029
        || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only 'A' to 'Z' are folded; all other bytes, including those from 0x80 up, must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool isCJKUnicode(char16_t ch)
{
    // This tests a single UTF-16 unit, and no range includes surrogates, so characters outside the
    // Basic Multilingual Plane never match.
    return (ch >= 0x4E00 && ch <= 0x9FBF)
        || (ch >= 0x2E80 && ch <= 0x2FDF)
        || (ch >= 0x2FF0 && ch <= 0x30FF)
        || (ch >= 0x3100 && ch <= 0x31BF)
        || (ch >= 0xAC00 && ch <= 0xD7AF)
        || (ch >= 0xF900 && ch <= 0xFAFF)
        || (ch >= 0xFE30 && ch <= 0xFE4F)
        || (ch >= 0x31C0 && ch <= 0x4DFF);
}

} // namespace engine::StringUtils
