#pragma once

#include "engine/renderer/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

// The markup of dialog texts. Every escape begins with a backslash:
// "\c<r g b>" pushes a colour (0 to 255 each), "\b" pops it, "\n" breaks the
// line, a backslash before any other character only hides itself. A text
// from "http://" or "https://" to the next blank or backslash is a link.
namespace TextMarkup {

constexpr char kEscape = '\\';

// The link colour: (65, 105, 225).
constexpr engine::Color4F kLinkColor{65.0f / 255.0f, 105.0f / 255.0f, 225.0f / 255.0f, 1.0f};

// A link begins at the position.
bool IsLinkAt(std::string_view text, size_t at);
// Where the link that begins at the position ends: the next blank,
// backslash or the end of the text.
size_t LinkEnd(std::string_view text, size_t at);
// The end (one past the '>') of the colour escape whose backslash is at the
// position; the end of the text when it is not closed.
size_t ColorEscapeEnd(std::string_view text, size_t at);
// The colour of the escape text between the backslash and its end: the
// first three numbers (0 where fewer are given, at most 255), opaque.
engine::Color4F ParseColorEscape(std::string_view escape);
// The colour escapes still pushed at the end of the text, oldest first, as
// a layout keeps them: at most `depth`, a push beyond replacing the top. An
// escape the text does not close is left out.
std::string OpenColorEscapes(std::string_view text, size_t depth);

} // namespace TextMarkup

// The text without markup: a backslash and the character after it go, and
// after "\c" everything up to and including the next '>'.
std::string StripTextMarkup(std::string_view text);
// "\c<r g b>" of a colour's red, green and blue times 255.
std::string FormatColorEscape(const engine::Color4F& color);
// A copy in which every "%%" shows as one "%"; any other "%" stays.
std::string CollapsePercentSigns(std::string_view text);
// The text cut to at most limit bytes, never inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t limit);
