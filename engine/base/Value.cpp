/*
 * Value holds a byte, int, float, double or bool, or an owned heap string, vector, map or
 * int-keyed map, in _field, tagged by _type. Every constructor starts from a zeroed NONE state.
 * clear frees whatever the tag says is owned. Copies deep-copy owned payloads, while moves take
 * them and zero the source. The as... getters convert scalars with saturation instead of undefined
 * casts and parse strings with textToInt and utils::atof. The const container getters return
 * shared empty containers for other types, while the non-const ones switch the value to that type.
 */
#include "engine/base/Value.h"

#include "engine/base/Utils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

// Shared empty values that the const container getters return when the type does not match.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// C atoi (leading blanks, optional sign, digits), but an out-of-range number
// saturates instead of overflowing.
int textToInt(const char* text)
{
    const char* p = text;
    // Skips the space character and '\t' through '\r', as isspace does in the C locale.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The limit for negatives is one more than INT_MAX. For example, "-3000000000" stops at
    // 2147483648 and returns INT_MIN, and "99999999999" stops at INT_MAX. Stopping at the limit
    // also keeps n from overflowing.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n >= limit) {
            n = limit;
            break;
        }
    }
    // -2147483648 fits in int, so the negated limit casts exactly.
    return static_cast<int>(negative ? -n : n);
}

// Truncation toward 0; out-of-range values saturate and NaN gives 0, where a
// plain cast would be undefined.
int truncateToInt(double d)
{
    if (std::isnan(d))
        return 0;
    // 2147483648.0 is INT_MAX + 1, so any value from there up saturates.
    if (d >= 2147483648.0)
        return INT_MAX;
    // Values above -2147483649 truncate to INT_MIN or higher, so the cast below is defined for
    // them.
    if (d <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(d);
}

template <class T>
std::string fixedText(T value, int precision)
{
    // Room for the largest double in fixed notation with 16 decimals.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

} // namespace

Value::Value()
    : _type(Type::NONE)
{
    // Every other constructor delegates here, so the field is zeroed and typed NONE before a
    // payload is set.
    std::memset(&_field, 0, sizeof _field);
}

Value::Value(unsigned char v)
    : Value()
{
    _field.byteVal = v;
    _type = Type::BYTE;
}

Value::Value(int v)
    : Value()
{
    _field.intVal = v;
    _type = Type::INTEGER;
}

Value::Value(float v)
    : Value()
{
    _field.floatVal = v;
    _type = Type::FLOAT;
}

Value::Value(double v)
    : Value()
{
    _field.doubleVal = v;
    _type = Type::DOUBLE;
}

Value::Value(bool v)
    : Value()
{
    _field.boolVal = v;
    _type = Type::BOOLEAN;
}

Value::Value(const char* v)
    : Value()
{
    // A null pointer gives an empty string, never a null strVal.
    _field.strVal = v ? new std::string(v) : new std::string();
    _type = Type::STRING;
}

Value::Value(const std::string& v)
    : Value()
{
    _field.strVal = new std::string(v);
    _type = Type::STRING;
}

Value::Value(ValueVector&& v)
    : Value()
{
    _field.vectorVal = new ValueVector(std::move(v));
    // The moved-from container is also cleared, so the caller's argument is always left empty.
    v.clear();
    _type = Type::VECTOR;
}

Value::Value(ValueMap&& v)
    : Value()
{
    _field.mapVal = new ValueMap(std::move(v));
    v.clear();
    _type = Type::MAP;
}

Value::Value(ValueMapIntKey&& v)
    : Value()
{
    _field.intKeyMapVal = new ValueMapIntKey(std::move(v));
    v.clear();
    _type = Type::INT_KEY_MAP;
}

Value::Value(const Value& other)
    : Value()
{
    *this = other;
}

Value::Value(Value&& other) noexcept
    : _field(other._field)
    , _type(other._type)
{
    // The source is zeroed and set to NONE, so its destructor frees nothing that now belongs here.
    std::memset(&other._field, 0, sizeof other._field);
    other._type = Type::NONE;
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    // String to string assigns into the existing buffer instead of allocating a new string.
    if (_type == Type::STRING && other._type == Type::STRING) {
        *_field.strVal = *other._field.strVal;
        return *this;
    }
    // Copied before anything is freed: the source may live inside a
    // container that this value owns.
    Field copy = other._field;
    // Scalars are already copied along with the field; only owned payloads get new heap copies.
    switch (other._type) {
    case Type::STRING:
        copy.strVal = new std::string(*other._field.strVal);
        break;
    case Type::VECTOR:
        copy.vectorVal = new ValueVector(*other._field.vectorVal);
        break;
    case Type::MAP:
        copy.mapVal = new ValueMap(*other._field.mapVal);
        break;
    case Type::INT_KEY_MAP:
        copy.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal);
        break;
    default:
        break;
    }
    // The type is read before clear, for the same reason as the field copy.
    const Type type = other._type;
    clear();
    _field = copy;
    _type = type;
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // The source gives up its payload before this value frees its own, which
    // may contain the source.
    const Field field = other._field;
    const Type type = other._type;
    std::memset(&other._field, 0, sizeof other._field);
    other._type = Type::NONE;
    clear();
    _field = field;
    _type = type;
    return *this;
}

void Value::clear()
{
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Zeroed after freeing, so a second clear or the destructor frees nothing twice.
    std::memset(&_field, 0, sizeof _field);
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // The same type keeps its contents. A different type discards them and starts an empty
    // payload; scalar types start at zero.
    if (_type == type)
        return;
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    _type = type;
}

int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        // Truncates toward zero: 2.9f gives 2, -2.9 gives -2, and 1e10 gives INT_MAX.
        return truncateToInt(_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        // Reads the leading number only, so "12abc" gives 12 and "abc" gives 0.
        return textToInt(_field.strVal->c_str());
    default:
        return 0;
    }
}

float Value::asFloat() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<float>(_field.intVal);
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        // Parsed as a double, then narrowed to float.
        return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Only exactly "0" and "false" are false; "False", "0.0" and an empty string are all true.
        return !(*_field.strVal == "0" || *_field.strVal == "false");
    default:
        return false;
    }
}

std::string Value::asString() const
{
    switch (_type) {
    case Type::BYTE:
        // The byte becomes a single character, not its number: 65 gives "A".
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::FLOAT:
        // Fixed notation with 7 decimals for float and 16 for double: 1.5f gives "1.5000000", and
        // 0.1 gives "0.1000000000000000".
        return fixedText(_field.floatVal, 7);
    case Type::DOUBLE:
        return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return {};
    }
}

ValueVector& Value::asValueVector()
{
    // Switches the value to a vector, discarding any other payload, so callers can fill it in
    // place; an existing vector is kept as it is.
    reset(Type::VECTOR);
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    // Another type gives the shared empty ValueVectorNull and leaves this value unchanged.
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap()
{
    // As with the vector getter, any non-map payload is discarded.
    reset(Type::MAP);
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    // Any payload other than an int-keyed map is discarded.
    reset(Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

} // namespace engine
