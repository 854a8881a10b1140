#pragma once

#include <cstddef>

// Two string helpers of the toolkit's script readers.

// Copies at most n - 1 characters of source and always terminates
// destination (n = 1 gives ""); n = 0 writes nothing. A null source copies "".
void StringCopyBounded(const char* source, char* destination, size_t n);

// The text's leading decimal number, read the same whatever the user's
// locale; 0 when it has none. Leading blanks and a sign are allowed.
float ParseFloat(const char* text);
