/*
 * Formats printf-style templates after checking each conversion against a typed FormatArgument.
 * formatInto walks the template, copying literal text and turning "%%" into "%". For each
 * conversion it runs parseConversion and then fits against the next argument. appendConversion
 * then rebuilds a one-conversion template and passes it to snprintf with a single value of the
 * matching C type. FormatCheckedList keeps the result only when every argument was used,
 * FormatTemplateList whenever nothing failed, and on failure the partial output is dropped and one
 * line is logged.
 */
#include "game/base/FormatChecked.h"

#include "engine/base/Log.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// This bounds both width and precision: "%1000d" parses, "%1001d" does not, which limits how much
// text one conversion can produce.
constexpr int kLargestField = 1000;

enum class Length { Int, Char, Short, Long };

// One conversion of the template: its text with the length modifier
// dropped, what it wants, and how wide an integer it reads.
struct Conversion {
    std::string flagsAndField; // "%" flags width precision
    char type = 0;
    // Used only to narrow integers and to reject modified 'c' and 's'; it is kept out of
    // flagsAndField so that appendInteger can put "ll" in its place.
    Length length = Length::Int;
};

// strchr would also find the terminating zero.
bool isOneOf(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits at position; false when the number is too large.
bool readNumber(std::string_view format, size_t& position, std::string& out)
{
    int value = 0;
    while (position < format.size() && isDigit(format[position])) {
        value = value * 10 + (format[position] - '0');
        // The check runs after every digit, so value never exceeds 10009 and cannot overflow.
        if (value > kLargestField)
            return false;
        out += format[position++];
    }
    return true;
}

// Parses the conversion that starts after a '%' at position; false when it
// is not one FormatChecked accepts.
bool parseConversion(std::string_view format, size_t& position, Conversion& conversion)
{
    conversion.flagsAndField = "%";
    while (position < format.size() && isOneOf(format[position], "-+ #0"))
        conversion.flagsAndField += format[position++];
    // Remembering where the digits started lets "%1$d" be rejected as positional; a bare "%$" goes
    // on and fails at the type check instead.
    const size_t widthStart = position;
    if (!readNumber(format, position, conversion.flagsAndField))
        return false;
    // "1$" would be a positional argument.
    if (position < format.size() && format[position] == '$' && position > widthStart)
        return false;
    // A '.' with no digits stays in the text, so "%.f" keeps printf's meaning of precision zero.
    if (position < format.size() && format[position] == '.') {
        conversion.flagsAndField += format[position++];
        if (!readNumber(format, position, conversion.flagsAndField))
            return false;
    }

    // The two-letter modifiers are tested first so that "hh" and "ll" are not taken as a single
    // 'h' or 'l'; each other single modifier, 'L' and 'z' included, counts as Long.
    conversion.length = Length::Int;
    if (format.compare(position, 2, "hh") == 0) {
        conversion.length = Length::Char;
        position += 2;
    } else if (format.compare(position, 2, "ll") == 0) {
        conversion.length = Length::Long;
        position += 2;
    } else if (position < format.size() && isOneOf(format[position], "hljztL")) {
        conversion.length = format[position] == 'h' ? Length::Short : Length::Long;
        ++position;
    }
    // A template that ends inside a conversion, such as "%5", has no type letter and fails; a '*'
    // width becomes the type and fails below.
    if (position >= format.size())
        return false;
    conversion.type = format[position++];
    // 'n' is not in the list, so "%n" never reaches snprintf.
    return isOneOf(conversion.type, "diouxXcfFeEgGaAsp");
}

bool isIntegerConversion(char type)
{
    return isOneOf(type, "diouxX");
}

bool fits(const Conversion& conversion, const FormatArgument& argument)
{
    using Kind = FormatArgument::Kind;
    const Kind kind = argument.kind();
    const bool integer = kind == Kind::Signed || kind == Kind::Unsigned;
    // Either signedness is accepted because appendInteger reinterprets the value, so -1 under "%u"
    // prints as an unsigned number.
    if (isIntegerConversion(conversion.type))
        return integer;
    switch (conversion.type) {
    case 'c':
        // Modifiers are refused for 'c' and 's' because the value is always passed as an int or as
        // a narrow char string.
        return integer && conversion.length == Length::Int;
    case 's':
        return kind == Kind::Text && conversion.length == Length::Int;
    case 'p':
        return kind == Kind::Pointer;
    default:
        return kind == Kind::Real;
    }
}

// The conversion text is one conversion rebuilt from a template that was
// checked against its argument: the argument has the type it names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void appendPrintf(std::string& out, const std::string& conversionText, T value)
{
    char small[256];
    // The first attempt goes into 256 bytes on the stack; snprintf returns the full length even
    // when it truncates, so a longer result is formatted again into a heap buffer of exactly that
    // length plus the terminator, and a negative result appends nothing.
    const int needed = std::snprintf(small, sizeof small, conversionText.c_str(), value);
    if (needed < 0)
        return;
    if (static_cast<size_t>(needed) < sizeof small) {
        out.append(small, static_cast<size_t>(needed));
        return;
    }
    std::vector<char> large(static_cast<size_t>(needed) + 1);
    std::snprintf(large.data(), large.size(), conversionText.c_str(), value);
    out.append(large.data(), static_cast<size_t>(needed));
}
#pragma GCC diagnostic pop

// An integer as wide as the length modifier says, so that a negative int
// under "%x" reads as C would print it.
template <typename Char, typename Short, typename Int, typename Wide>
Wide narrowed(Wide value, Length length)
{
    // Example: -1 under "%hhx" arrives as unsignedValue 2^64-1 and becomes 255 as unsigned char,
    // printing "ff"; under "%x" it becomes 4294967295 and prints "ffffffff".
    switch (length) {
    case Length::Char:
        return static_cast<Char>(value);
    case Length::Short:
        return static_cast<Short>(value);
    case Length::Int:
        return static_cast<Int>(value);
    case Length::Long:
        break;
    }
    return value;
}

// Integers are printed as long long, narrowed first.
void appendInteger(std::string& out, const Conversion& conversion, const FormatArgument& argument)
{
    // Example: "%-5hd" gives flagsAndField "%-5" and prints through "%-5lld", with the value first
    // narrowed to short.
    const std::string conversionText = conversion.flagsAndField + "ll" + conversion.type;
    if (conversion.type == 'd' || conversion.type == 'i')
        appendPrintf(out, conversionText, narrowed<signed char, short, int>(argument.signedValue(), conversion.length));
    else
        appendPrintf(out, conversionText,
                     narrowed<unsigned char, unsigned short, unsigned int>(argument.unsignedValue(), conversion.length));
}

void appendConversion(std::string& out, const Conversion& conversion, const FormatArgument& argument)
{
    if (isIntegerConversion(conversion.type)) {
        appendInteger(out, conversion, argument);
        return;
    }
    switch (conversion.type) {
    case 'c':
        appendPrintf(out, conversion.flagsAndField + "c", static_cast<int>(argument.signedValue()));
        return;
    case 's': {
        // The view need not end in a zero byte, so it is copied into a string to get a terminator.
        const std::string text(argument.text());
        appendPrintf(out, conversion.flagsAndField + "s", text.c_str());
        return;
    }
    case 'p':
        appendPrintf(out, conversion.flagsAndField + "p", argument.pointer());
        return;
    default:
        appendPrintf(out, conversion.flagsAndField + conversion.type, argument.realValue());
        return;
    }
}

std::string unformatted(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::string shown(format);
    // Example: FormatChecked("%d items", "x") yields "%d items [x]"; with no arguments the
    // template comes back alone.
    if (arguments.size() == 0)
        return shown;
    shown += " [";
    bool first = true;
    for (const FormatArgument& argument : arguments) {
        if (!first)
            shown += ", ";
        shown += argument.toString();
        first = false;
    }
    shown += "]";
    return shown;
}

} // namespace

std::string FormatArgument::toString() const
{
    std::string text;
    switch (_kind) {
    case Kind::Signed:
        appendPrintf(text, "%lld", _signed);
        break;
    case Kind::Unsigned:
        appendPrintf(text, "%llu", _unsigned);
        break;
    case Kind::Real:
        appendPrintf(text, "%g", _real);
        break;
    case Kind::Text:
        text = _text;
        break;
    case Kind::Pointer:
        appendPrintf(text, "%p", _pointer);
        break;
    }
    return text;
}

namespace {

// Formats into out; the number of arguments the template used, or -1 when
// a conversion does not fit.
int formatInto(std::string& out, std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    // next advances once for each conversion printed, so its distance from begin is the count
    // returned.
    const FormatArgument* next = arguments.begin();
    size_t position = 0;
    bool ok = true;
    while (ok && position < format.size()) {
        const size_t percent = format.find('%', position);
        out.append(format.substr(position, percent == std::string_view::npos ? std::string_view::npos
                                                                             : percent - position));
        if (percent == std::string_view::npos)
            break;
        position = percent + 1;
        // A '%' as the last character is not "%%"; it goes on to parseConversion, which fails for
        // lack of a type.
        if (position < format.size() && format[position] == '%') {
            out += '%';
            ++position;
            continue;
        }
        Conversion conversion;
        // Short-circuiting keeps *next from being read past the end when the template has more
        // conversions than there are arguments; the first failure ends the loop.
        ok = parseConversion(format, position, conversion) && next != arguments.end() && fits(conversion, *next);
        if (ok)
            appendConversion(out, conversion, *next++);
    }
    return ok ? static_cast<int>(next - arguments.begin()) : -1;
}

} // namespace

std::string FormatCheckedList(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::string out;
    // Example: FormatChecked("%d", 1, 2) uses one argument of two and falls back, while
    // FormatTemplate with the same arguments returns "1".
    if (formatInto(out, format, arguments) == static_cast<int>(arguments.size()))
        return out;

    const std::string shown(format);
    engine::log("FormatChecked: the arguments do not fit the template \"%s\"", shown.c_str());
    return unformatted(format, arguments);
}

std::string FormatTemplateList(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::string out;
    if (formatInto(out, format, arguments) >= 0)
        return out;

    const std::string shown(format);
    engine::log("FormatTemplate: the arguments do not fit the template \"%s\"", shown.c_str());
    return shown;
}
