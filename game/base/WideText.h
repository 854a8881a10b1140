#pragma once

#include <string>

// UTF-8 and UTF-16 text for the interfaces that take wide text. Empty input
// gives empty output.

// Ill-formed pieces of the UTF-8 text become U+FFFD.
std::u16string Utf8ToWide(const std::string& text);
// Empty for text with unpaired surrogates.
std::string WideToUtf8(const std::u16string& text);
