/*
 * Stores a character mapping and applies it entry by entry, each entry being a std::replace over
 * the whole text.
 */
#include "game/ui/TextReplace.h"

#include <algorithm>

void TextReplace::Set(const std::string& source, const std::string& target)
{
    _source = source;
    _target = target;
    // Characters past the shorter string's length are ignored.
    _length = std::min(source.size(), target.size());
}

void TextReplace::Apply(std::string& text) const
{
    for (size_t i = 0; i < _length; ++i)
        std::replace(text.begin(), text.end(), _source[i], _target[i]);
}
