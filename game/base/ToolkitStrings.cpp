/*
 * Locale-independent number reading for the toolkit: ReadFloat and ReadInt each read one number
 * after optional blanks and report where it ended, and ParseRun repeats one of them into an array
 * until a read fails or count is reached. The public parse functions are thin uses of ParseRun;
 * StringCopyBounded is a bounded copy that terminates its output.
 */
#include "game/base/ToolkitStrings.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

const char* SkipBlanks(const char* text)
{
    // The unsigned char cast keeps bytes above 0x7f out of isspace's negative range.
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// The number at the text (after blanks); false, with end at the text, when
// there is none.
bool ReadFloat(const char* text, float& value, const char*& end)
{
    text = SkipBlanks(text);
    end = text;
    // from_chars takes a minus but not a plus.
    if (*text == '+' && text[1] != '-')
        ++text;
    const char* last = text + std::strlen(text);
    const std::from_chars_result result = std::from_chars(text, last, value, std::chars_format::general);
    // Out of range: the same text is read again as a double and narrowed, and end follows that
    // second read.
    if (result.ec == std::errc::result_out_of_range) {
        // strtof's answer for a number too large or too small for a float.
        double wide = 0.0;
        const std::from_chars_result widened = std::from_chars(text, last, wide, std::chars_format::general);
        value = static_cast<float>(wide);
        end = widened.ptr;
        return true;
    }
    if (result.ec != std::errc())
        return false;
    end = result.ptr;
    return true;
}

bool ReadInt(const char* text, int32_t& value, const char*& end)
{
    text = SkipBlanks(text);
    end = text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    // long long holds INT_MAX + 1 times ten plus a digit, so accumulation cannot overflow; digits
    // past the cap are still consumed.
    long long number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // Past the range it stays past the range.
        if (number <= static_cast<long long>(INT_MAX) + 1)
            number = number * 10 + (*text - '0');
    }
    if (negative)
        number = -number;
    // Example: "-2147483648" builds 2147483648 and negates to INT_MIN exactly; "99999999999" stops
    // growing past the cap and clamps to INT_MAX.
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int32_t>(number);
    end = text;
    return true;
}

template <typename T, bool (*Read)(const char*, T&, const char*&)>
size_t ParseRun(const char* text, T* values, size_t count)
{
    // A null text or array reads nothing.
    if (!text || !values)
        return 0;
    size_t read = 0;
    while (read < count) {
        T value{};
        const char* end = text;
        // No separator is required between numbers: "1-2" reads as 1 and -2, because each read
        // begins where the last one ended.
        if (!Read(text, value, end))
            break;
        // Only successful reads are stored, so entries past the returned count keep their old
        // values.
        values[read++] = value;
        text = end;
    }
    return read;
}

} // namespace

void StringCopyBounded(const char* source, char* destination, size_t n)
{
    if (!destination || n == 0)
        return;
    // strnlen stops at n - 1 so the terminator always fits; n = 1 copies nothing and writes only
    // the terminator.
    const size_t length = source ? strnlen(source, n - 1) : 0;
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

float ParseFloat(const char* text)
{
    float value = 0.0f;
    return ParseFloats(text, &value, 1) == 1 ? value : 0.0f;
}

int32_t ParseInt(const char* text)
{
    int32_t value = 0;
    return ParseInts(text, &value, 1) == 1 ? value : 0;
}

size_t ParseFloats(const char* text, float* values, size_t count)
{
    return ParseRun<float, ReadFloat>(text, values, count);
}

size_t ParseInts(const char* text, int32_t* values, size_t count)
{
    return ParseRun<int32_t, ReadInt>(text, values, count);
}
