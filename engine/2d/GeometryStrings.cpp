/*
 * Parses text points "{x,y}", sizes "{w,h}" and rects "{{x,y},{w,h}}" into Vec2, Size and Rect.
 * Each public parser returns all zeros when the text does not fit its form. splitWithForm checks
 * the braces and uses split to cut at the comma, and number converts each piece.
 */
#include "engine/2d/GeometryStrings.h"

#include "engine/base/Utils.h"

#include <vector>

namespace engine {

namespace {

using Pieces = std::vector<std::string>;

// Every piece between separators, the (possibly empty) rest last.
void split(const std::string& text, char separator, Pieces* pieces)
{
    size_t start = 0;
    size_t found = text.find(separator);
    while (found != std::string::npos) {
        pieces->push_back(text.substr(start, found - start));
        start = found + 1;
        found = text.find(separator, start);
    }
    // "a,b" gives "a" and "b", "a," gives "a" and "", and text without a separator gives itself as
    // one piece.
    pieces->push_back(text.substr(start));
}

// True when text holds "{a,b}" (anything around it ignored) with two
// non-empty pieces.
bool splitWithForm(const std::string& text, Pieces* pieces)
{
    pieces->clear();
    if (text.empty())
        return false;
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || left > right)
        return false;
    const std::string content = text.substr(left + 1, right - left - 1);
    if (content.empty() || content.find('{') != std::string::npos || content.find('}') != std::string::npos)
        return false;
    split(content, ',', pieces);
    // "{1,2,3}" (three pieces) and "{,2}" (an empty piece) both fail here.
    if (pieces->size() != 2 || (*pieces)[0].empty() || (*pieces)[1].empty()) {
        pieces->clear();
        return false;
    }
    return true;
}

// Converts through utils::atof, then narrows to float.
float number(const std::string& piece)
{
    return static_cast<float>(utils::atof(piece.c_str()));
}

} // namespace

Vec2 PointFromString(const std::string& text)
{
    Pieces pieces;
    if (!splitWithForm(text, &pieces))
        return Vec2(0.0f, 0.0f);
    return Vec2(number(pieces[0]), number(pieces[1]));
}

Size SizeFromString(const std::string& text)
{
    Pieces pieces;
    if (!splitWithForm(text, &pieces))
        return Size(0.0f, 0.0f);
    return Size(number(pieces[0]), number(pieces[1]));
}

Rect RectFromString(const std::string& text)
{
    const Rect zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (text.empty())
        return zero;

    // From the first '{' to the third '}'.
    const size_t left = text.find('{');
    size_t right = text.find('}');
    // Moves right to the third '}', e.g. 12 in "{{1,2},{3,4}}".
    for (int i = 0; i < 2 && right != std::string::npos; ++i)
        right = text.find('}', right + 1);
    if (left == std::string::npos || right == std::string::npos || left > right)
        return zero;

    const std::string content = text.substr(left + 1, right - left - 1);
    // Ends the point at the first comma after the inner '}': in "{1,2},{3,4}" that is index 5, so
    // the point is "{1,2}" and the size is "{3,4}".
    size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return zero;
    pointEnd = content.find(',', pointEnd);
    if (pointEnd == std::string::npos)
        return zero;

    Pieces point;
    Pieces size;
    // Any extra braces or an empty piece in either half makes the whole rect zero.
    if (!splitWithForm(content.substr(0, pointEnd), &point) || !splitWithForm(content.substr(pointEnd + 1), &size))
        return zero;
    return Rect(number(point[0]), number(point[1]), number(size[0]), number(size[1]));
}

} // namespace engine
