#pragma once

#include <cstddef>
#include <string>

// A character substitution of a shown text: source character i becomes
// target character i, for i below the length (the shorter of the two). The
// default turns "^" into "%", the way ready texts show a percent sign.
class TextReplace {
public:
    TextReplace() = default;
    TextReplace(const std::string& source, const std::string& target) { Set(source, target); }

    void Set(const std::string& source, const std::string& target);
    // Applies the entries in order: a character changed by one entry may be
    // changed again by a later one.
    void Apply(std::string& text) const;

    const std::string& GetSource() const { return _source; }
    const std::string& GetTarget() const { return _target; }
    size_t GetLength() const { return _length; }

private:
    std::string _source = "^";
    std::string _target = "%";
    size_t _length = 1;
};
