#include "engine/base/Utils.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace engine::utils {

namespace {

constexpr size_t kAtofBufferSize = 256;
// Cut this many characters after the '.', leaving seven fraction digits.
constexpr size_t kFractionCut = 8;

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Used only when the "C" locale object cannot be had: decimal and
// exponent forms, which is all the engine's texts hold.
double parseWithoutLocale(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' && p[1] != '-')
        ++p;
    double value = 0.0;
    std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    return value;
}

} // namespace

double atof(const char* text)
{
    if (!text)
        return 0.0;

    char buffer[kAtofBufferSize];
    std::strncpy(buffer, text, kAtofBufferSize - 1);
    buffer[kAtofBufferSize - 1] = '\0';

    if (char* dot = std::strchr(buffer, '.')) {
        const size_t cut = static_cast<size_t>(dot - buffer) + kFractionCut;
        if (cut < kAtofBufferSize)
            buffer[cut] = '\0';
    }

    const locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return parseWithoutLocale(buffer);
    return strtod_l(buffer, nullptr, locale);
}

} // namespace engine::utils
