#include "engine/base/Utils.h"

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

    return strtod_l(buffer, nullptr, cLocale());
}

} // namespace engine::utils
