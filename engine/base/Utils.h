#pragma once

namespace engine::utils {

// The C library's atof in the "C" locale, whatever the user's locale, after
// keeping at most seven digits behind the first '.' and only the first 255
// characters. Leading blanks are skipped and trailing text ignored; null
// gives 0.
double atof(const char* text);

} // namespace engine::utils
