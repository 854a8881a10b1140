#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// A UTF-8 text split into one string per character, for editing and
// counting by character.
class Utf8Chars {
public:
    Utf8Chars() = default;
    explicit Utf8Chars(const std::string& text) { assign(text); }

    // Splits the text up to its first zero byte; a text that is not well-formed
    // UTF-8 leaves no characters.
    void assign(const std::string& text);
    std::string toString() const;

    // False when index is not a character's position.
    bool erase(size_t index);
    // Inserts the characters of text before character index (appends when it
    // equals size()); false when index is beyond the end.
    bool insert(size_t index, const std::string& text);

    size_t size() const { return _chars.size(); }
    bool empty() const { return _chars.empty(); }
    const std::string& operator[](size_t index) const { return _chars[index]; }
    std::vector<std::string>::const_iterator begin() const { return _chars.begin(); }
    std::vector<std::string>::const_iterator end() const { return _chars.end(); }

private:
    std::vector<std::string> _chars;
};

} // namespace engine
