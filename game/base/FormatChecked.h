#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of FormatChecked, with the kind of value it carries.
class FormatArgument {
public:
    enum class Kind { Signed, Unsigned, Real, Text, Pointer };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArgument(T value)
        : _kind(Kind::Signed)
        , _signed(value)
    {
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    FormatArgument(T value)
        : _kind(Kind::Unsigned)
        , _unsigned(value)
    {
    }
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArgument(T value)
        : _kind(Kind::Real)
        , _real(static_cast<double>(value))
    {
    }
    FormatArgument(const char* text)
        : _kind(Kind::Text)
        , _text(text ? text : "(null)")
    {
    }
    FormatArgument(const std::string& text)
        : _kind(Kind::Text)
        , _text(text)
    {
    }
    FormatArgument(std::string_view text)
        : _kind(Kind::Text)
        , _text(text)
    {
    }
    FormatArgument(const void* pointer)
        : _kind(Kind::Pointer)
        , _pointer(pointer)
    {
    }

    Kind kind() const { return _kind; }
    long long signedValue() const { return _kind == Kind::Unsigned ? static_cast<long long>(_unsigned) : _signed; }
    unsigned long long unsignedValue() const
    {
        return _kind == Kind::Signed ? static_cast<unsigned long long>(_signed) : _unsigned;
    }
    double realValue() const { return _real; }
    std::string_view text() const { return _text; }
    const void* pointer() const { return _pointer; }

    // The value as it is, for the text shown when a template does not fit.
    std::string toString() const;

private:
    Kind _kind;
    long long _signed = 0;
    unsigned long long _unsigned = 0;
    double _real = 0.0;
    std::string_view _text;
    const void* _pointer = nullptr;
};

// Formats a template that the program does not write itself (localised
// texts, data files) with printf conversions. Every conversion is checked
// against the arguments given, in kind and in number; "%n", "*" widths,
// positional arguments and widths or precisions above 1000 never fit. When
// the template does not fit the arguments, nothing is formatted: the result
// is the template as it stands followed by the arguments in brackets, and
// one log line names the template. Outside text only ever goes in as an
// argument.
std::string FormatCheckedList(std::string_view format, std::initializer_list<FormatArgument> arguments);

template <typename... Arguments>
std::string FormatChecked(std::string_view format, const Arguments&... arguments)
{
    return FormatCheckedList(format, {FormatArgument(arguments)...});
}

// The same check for templates that may leave arguments unused (a chat
// text that does not name the player it is about): the conversions take the
// arguments from the first, any left over are ignored as printf ignores
// them. A template with a conversion that does not fit is shown as it
// stands, without the arguments, and logged.
std::string FormatTemplateList(std::string_view format, std::initializer_list<FormatArgument> arguments);

template <typename... Arguments>
std::string FormatTemplate(std::string_view format, const Arguments&... arguments)
{
    return FormatTemplateList(format, {FormatArgument(arguments)...});
}
