#pragma once

#include <cstdarg>
#include <string>

// Byte-string helpers of the game. "text" arguments are zero-terminated and
// may be null; a null text counts as empty unless said otherwise.

// The longest text FormatString and AppendFormat produce; longer output is cut.
constexpr size_t kFormatLimit = 2047;

std::string MakeString(const char* text);
// The other string's text up to its first zero byte.
std::string CopyCString(const std::string& text);
// Null empties the string; a text equal to the contents leaves it untouched.
void AssignString(std::string& target, const char* text);
const char* AssignAndGetText(std::string& target, const char* text);
void AppendString(std::string& target, const char* text);

// For the program's own literal formats only: received or localised text
// goes in as an argument (see FormatChecked for templates read from files).
// A null format empties the string.
void FormatString(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
// FormatString with the arguments already taken.
void FormatStringV(std::string& target, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// As FormatString, but appends; a null format leaves the string unchanged.
void AppendFormat(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool StringEquals(const std::string& a, const std::string& b);
// ASCII letters only, whatever the locale.
void ToLowerInPlace(std::string& text);
// Case-insensitive over ASCII letters; null sorts before any text, two
// nulls are equal. Negative, zero or positive.
int CompareNoCase(const char* a, const char* b);
// At most 12 bytes, each a Latin letter, a digit or '_'; the empty text is
// valid, null is not.
bool IsValidName(const char* text);
