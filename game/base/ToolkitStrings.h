#pragma once

#include <cstddef>
#include <cstdint>

// String helpers of the toolkit's script and settings readers. Numbers are
// read the same whatever the user's locale.

// Copies at most n - 1 characters of source and always terminates
// destination (n = 1 gives ""); n = 0 writes nothing. A null source copies "".
void StringCopyBounded(const char* source, char* destination, size_t n);

// The text's leading decimal number; 0 when it has none. Leading blanks and
// a sign are allowed.
float ParseFloat(const char* text);
// The text's leading decimal integer as "%d" reads it; 0 when it has none.
// A number beyond the int32 range stops at the nearest limit.
int32_t ParseInt(const char* text);

// Up to count numbers separated by blanks, as "%f %f ..." reads them: the
// reading stops at the first text that is not a number. Returns how many
// were read; the values after them keep what they held.
size_t ParseFloats(const char* text, float* values, size_t count);
// The same for decimal integers ("%d %d ..."), each clamped as ParseInt.
size_t ParseInts(const char* text, int32_t* values, size_t count);
