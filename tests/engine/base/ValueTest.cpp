/*
 * Checks engine::Value, a value tagged with one of ten types. It pins the numbers the types are
 * stored as and which constructor sets which type. It checks the conversions asInt, asDouble,
 * asFloat, asBool and asString make from each type, deep copies, moves that leave the source NONE,
 * and assignment from a value the target itself contains. It also checks the empty containers a
 * value of another type hands out. The last test makes a comma-decimal locale current on this
 * thread through makeCommaLocale and ThreadLocale, and shows that reading and printing numbers
 * still use '.'.
 */
#include "engine/base/Value.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;

TEST(Value, TypeNumbersAreStable)
{
    // The game's settings store writes these numbers.
    EXPECT_EQ(static_cast<int>(Value::Type::NONE), 0);
    EXPECT_EQ(static_cast<int>(Value::Type::BYTE), 1);
    EXPECT_EQ(static_cast<int>(Value::Type::INTEGER), 2);
    EXPECT_EQ(static_cast<int>(Value::Type::FLOAT), 3);
    EXPECT_EQ(static_cast<int>(Value::Type::DOUBLE), 4);
    EXPECT_EQ(static_cast<int>(Value::Type::BOOLEAN), 5);
    EXPECT_EQ(static_cast<int>(Value::Type::STRING), 6);
    EXPECT_EQ(static_cast<int>(Value::Type::VECTOR), 7);
    EXPECT_EQ(static_cast<int>(Value::Type::MAP), 8);
    EXPECT_EQ(static_cast<int>(Value::Type::INT_KEY_MAP), 9);
    // Four bytes pins the enum's width as well as its values.
    EXPECT_EQ(sizeof(Value::Type), 4u);
}

TEST(Value, ConstructorsSetTheType)
{
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value(static_cast<unsigned char>(1)).getType(), Value::Type::BYTE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    // A string literal must land on STRING and not on BOOLEAN, which the built-in pointer-to-bool
    // conversion could otherwise pick.
    EXPECT_EQ(Value("x").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(std::string("x")).getType(), Value::Type::STRING);
    EXPECT_EQ(Value(ValueVector()).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(ValueMap()).getType(), Value::Type::MAP);
    EXPECT_EQ(Value(ValueMapIntKey()).getType(), Value::Type::INT_KEY_MAP);

    const char* none = nullptr;
    // A null text still gives a STRING, holding the empty string.
    Value fromNull(none);
    EXPECT_EQ(fromNull.getType(), Value::Type::STRING);
    EXPECT_EQ(fromNull.asString(), "");
}

TEST(Value, ConvertsBetweenTypes)
{
    struct Case {
        const char* what;
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // NaN compares unequal to everything, itself included, so its row is checked with isnan below
    // instead of EXPECT_EQ.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ValueVector items;
    items.emplace_back(1);
    ValueMap map;
    map["k"] = Value(5);
    ValueMapIntKey intKeyMap;
    intKeyMap[3] = Value("x");

    // Worked rows: the byte 200 reads as 200, not -56, and prints as the single character '\xC8'.
    // A float prints with seven fraction digits and a double with sixteen, so 2.99 shows its
    // binary error as 2.9900000000000002. 1e10 and -1e10 do not fit an int and give INT_MAX and
    // INT_MIN.
    const std::vector<Case> cases = {
        { "none", Value(), 0, 0.0, false, "" },
        { "byte 65", Value(static_cast<unsigned char>(65)), 65, 65.0, true, "A" },
        { "byte 0", Value(static_cast<unsigned char>(0)), 0, 0.0, false, std::string(1, '\0') },
        { "byte 200", Value(static_cast<unsigned char>(200)), 200, 200.0, true, std::string(1, '\xC8') },
        { "int -42", Value(-42), -42, -42.0, true, "-42" },
        { "int 0", Value(0), 0, 0.0, false, "0" },
        { "float 1.5", Value(1.5f), 1, 1.5, true, "1.5000000" },
        { "float -1.9", Value(-1.9f), -1, static_cast<double>(-1.9f), true, "-1.9000000" },
        { "float 0.1", Value(0.1f), 0, static_cast<double>(0.1f), true, "0.1000000" },
        { "double 2.99", Value(2.99), 2, 2.99, true, "2.9900000000000002" },
        { "double -0.5", Value(-0.5), 0, -0.5, true, "-0.5000000000000000" },
        { "double 0", Value(0.0), 0, 0.0, false, "0.0000000000000000" },
        { "double 1e10", Value(1e10), INT_MAX, 1e10, true, "10000000000.0000000000000000" },
        { "double -1e10", Value(-1e10), INT_MIN, -1e10, true, "-10000000000.0000000000000000" },
        { "double nan", Value(nan), 0, nan, true, "nan" },
        { "bool true", Value(true), 1, 1.0, true, "true" },
        { "bool false", Value(false), 0, 0.0, false, "false" },
        { "string 0", Value("0"), 0, 0.0, false, "0" },
        { "string false", Value("false"), 0, 0.0, false, "false" },
        { "string False", Value("False"), 0, 0.0, true, "False" },
        { "string no", Value("no"), 0, 0.0, true, "no" },
        { "string empty", Value(""), 0, 0.0, true, "" },
        { "string blanks sign digits", Value(" \t-12abc"), -12, -12.0, true, " \t-12abc" },
        { "string plus", Value("+7"), 7, 7.0, true, "+7" },
        { "string fraction", Value("3.14159265358979"), 3, 3.1415926, true, "3.14159265358979" },
        { "string version", Value("4.5.0 build 7"), 4, 4.5, true, "4.5.0 build 7" },
        { "string exponent", Value("1e3"), 1, 1000.0, true, "1e3" },
        { "string int max", Value("2147483647"), INT_MAX, 2147483647.0, true, "2147483647" },
        { "string int min", Value("-2147483648"), INT_MIN, -2147483648.0, true, "-2147483648" },
        { "string above int", Value("2147483648"), INT_MAX, 2147483648.0, true, "2147483648" },
        { "string far above int", Value("99999999999999999999"), INT_MAX, 1e20, true, "99999999999999999999" },
        { "string far below int", Value("-99999999999"), INT_MIN, -99999999999.0, true, "-99999999999" },
        { "vector", Value(std::move(items)), 0, 0.0, false, "" },
        { "map", Value(std::move(map)), 0, 0.0, false, "" },
        { "int key map", Value(std::move(intKeyMap)), 0, 0.0, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // asInt truncates toward zero, so -1.9 gives -1 and -0.5 gives 0, and it clamps
        // out-of-range values, so "2147483648" gives INT_MAX. A string's number stops at the first
        // character it cannot use, so "1e3" is 1 as an int but 1000 as a double.
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // Among strings only "0" and "false" are false; "False", "no" and the empty string are
        // true. Every non-zero number and NaN is true, and containers are false.
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
            EXPECT_TRUE(std::isnan(c.value.asFloat()));
        } else {
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
            // asFloat is held to the expected double narrowed to float, so the float rows compare
            // against their own float value.
            EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        }
    }
}

TEST(Value, StringNumbersKeepAtMostSevenFractionDigits)
{
    // Digits past the seventh are cut before reading, not rounded.
    EXPECT_EQ(Value("0.99999999").asDouble(), 0.9999999);
    // The cut happens before the exponent is seen. "1.23456789e5" becomes "1.2345678", and the e5
    // goes with the cut digits, so the result is 1.2345678, not 123456.78.
    EXPECT_EQ(Value("1.23456789e5").asDouble(), 1.2345678);
    // Only the first 255 characters take part.
    EXPECT_EQ(Value(std::string(1000, '9')).asDouble(), std::strtod(std::string(255, '9').c_str(), nullptr));
}

TEST(Value, CopyIsDeepAndMoveEmptiesTheSource)
{
    ValueMap inner;
    inner["name"] = Value("first");
    ValueVector list;
    list.emplace_back(std::move(inner));
    ValueMap outer;
    outer["list"] = Value(std::move(list));
    Value source(std::move(outer));

    Value copy(source);
    // The write reaches three levels down in the copy; the source still reading "first" shows that
    // no level is shared.
    copy.asValueMap()["list"].asValueVector()[0].asValueMap()["name"] = Value("changed");
    copy.asValueMap()["extra"] = Value(1);

    // A const reference and at() read without inserting keys, which operator[] on a mutable value
    // would do.
    const Value& constSource = source;
    EXPECT_EQ(constSource.asValueMap().size(), 1u);
    EXPECT_EQ(constSource.asValueMap().at("list").asValueVector()[0].asValueMap().at("name").asString(), "first");

    Value assigned(7);
    // Copy assignment replaces an INTEGER with a MAP, changing the type along with the contents.
    assigned = source;
    EXPECT_EQ(assigned.getType(), Value::Type::MAP);
    EXPECT_EQ(assigned.asValueMap().size(), 1u);

    Value moved(std::move(source));
    // A moved-from value is NONE, with no contents left to reuse or destroy.
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(moved.asValueMap().size(), 1u);

    Value target("old");
    target = std::move(moved);
    EXPECT_TRUE(moved.isNull());
    EXPECT_EQ(target.getType(), Value::Type::MAP);
    EXPECT_EQ(target.asValueMap()["list"].asValueVector().size(), 1u);
}

TEST(Value, CopyIntoStringReusesTheValue)
{
    Value a("short");
    Value b("a much longer text than the first");
    // A longer string is copied into a string value. Changing b afterwards must not show in a, so
    // the text belongs to a alone.
    a = b;
    EXPECT_EQ(a.asString(), "a much longer text than the first");
    b = Value(3);
    EXPECT_EQ(a.asString(), "a much longer text than the first");
    // Self-assignment keeps the text, so the assignment must not free its storage before copying
    // from it.
    a = a;
    EXPECT_EQ(a.asString(), "a much longer text than the first");
}

TEST(Value, AssignsFromAValueItOwns)
{
    // The source lives inside the target's own container, which the
    // assignment frees.
    ValueMap map;
    map["child"] = Value("kept");
    Value copyTarget{ ValueMap(map) };
    // The child is taken out before the map holding it is dropped, and the result has the child's
    // STRING type.
    copyTarget = copyTarget.asValueMap()["child"];
    EXPECT_EQ(copyTarget.asString(), "kept");

    ValueMap nested;
    nested["inner"] = Value(ValueMap(map));
    Value sameType(std::move(nested));
    // Here the type stays MAP: the inner map replaces the outer one that held it, and the child
    // stays reachable.
    sameType = sameType.asValueMap()["inner"];
    EXPECT_EQ(sameType.asValueMap()["child"].asString(), "kept");

    Value moveTarget{ ValueMap(map) };
    // The move form takes the child's string out of the very map the assignment drops.
    moveTarget = std::move(moveTarget.asValueMap()["child"]);
    EXPECT_EQ(moveTarget.asString(), "kept");
}

TEST(Value, ContainerConstructorsTakeTheContents)
{
    ValueVector vector(3, Value(1));
    Value v(std::move(vector));
    // The container constructors move from their argument, so the caller's container is left
    // empty.
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(v.asValueVector().size(), 3u);

    ValueMap map;
    map["a"] = Value(1);
    Value m(std::move(map));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(m.asValueMap().count("a"), 1u);

    ValueMapIntKey intKeyMap;
    intKeyMap[-4] = Value(2);
    Value k(std::move(intKeyMap));
    EXPECT_TRUE(intKeyMap.empty());
    EXPECT_EQ(k.asIntKeyMap().at(-4).asInt(), 2);
}

TEST(Value, ContainerViewsOfOtherTypesAreEmpty)
{
    const std::vector<Value> others = { Value(), Value(5), Value("text"), Value(2.5),
                                        Value(ValueVector(1, Value(1))) };
    for (const Value& value : others) {
        SCOPED_TRACE(static_cast<int>(value.getType()));
        if (value.getType() != Value::Type::VECTOR) {
            // A VECTOR value returns its own vector, so it is left out of this check.
            EXPECT_EQ(&value.asValueVector(), &ValueVectorNull);
        }
        // For a const value of another type, each view is the one shared constant, compared here
        // by address.
        EXPECT_EQ(&value.asValueMap(), &ValueMapNull);
        EXPECT_EQ(&value.asIntKeyMap(), &ValueMapIntKeyNull);
    }
    EXPECT_TRUE(ValueVectorNull.empty());
    EXPECT_TRUE(ValueMapNull.empty());
    EXPECT_TRUE(ValueMapIntKeyNull.empty());

    // Through a mutable value the view is a fresh empty container of its own,
    // so writing into it never touches the shared constants.
    Value text("text");
    // The write turns the STRING into a MAP holding the one key.
    text.asValueMap()["key"] = Value(1);
    EXPECT_EQ(text.getType(), Value::Type::MAP);
    EXPECT_EQ(text.asValueMap().size(), 1u);
    EXPECT_TRUE(ValueMapNull.empty());

    ValueMap dict;
    // Reading a missing key inserts a NONE value, which the chained asValueMap turns into an empty
    // map; its missing "version" then reads as 0.
    EXPECT_EQ(dict["metadata"].asValueMap()["version"].asInt(), 0);
    Value number(3);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
}

TEST(Value, NullConstantsAreEmpty)
{
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_EQ(Value::Null.asString(), "");
    EXPECT_EQ(Value::Null.asInt(), 0);
}

namespace {

bool hasDecimalComma(locale_t loc)
{
    // nl_langinfo_l with RADIXCHAR gives the locale's decimal separator; a null locale counts as
    // having no comma.
    return loc && std::string(nl_langinfo_l(RADIXCHAR, loc)) == ",";
}

// A locale whose decimal separator is a comma: an installed one, else one
// built with localedef into the given folder.
locale_t makeCommaLocale(const engine::testing::TempDir& dir)
{
    // Installed locale names are tried first, each asked only for LC_NUMERIC. A locale that loads
    // without a comma separator is freed before the next name is tried.
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" }) {
        locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (hasDecimalComma(loc))
            return loc;
        if (loc)
            freelocale(loc);
    }
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir.path() + "de_DE.UTF-8' >/dev/null 2>&1";
    // Only a shell that cannot run gives -1 here. A localedef that made nothing usable is caught
    // by the separator check below.
    if (std::system(command.c_str()) == -1)
        return nullptr;
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    setenv("LOCPATH", dir.path().c_str(), 1);
#ifdef __SANITIZE_ADDRESS__
    // glibc keeps the list it splits LOCPATH into; that leak is not ours.
    __lsan_disable();
#endif
    // LOCPATH points at the folder only for this call and is put back as it was, or unset,
    // straight after.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
    if (old)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (hasDecimalComma(loc))
        return loc;
    if (loc)
        freelocale(loc);
    return nullptr;
}

// Makes a locale current on the calling thread for one scope and takes ownership of it. The
// destructor puts the previous locale back before freeing this one, so the thread is never left on
// a freed locale; the object must be destroyed on the thread that made it.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t loc)
        : _loc(loc)
        , _previous(uselocale(loc))
    {
    }
    ~ThreadLocale()
    {
        uselocale(_previous);
        freelocale(_loc);
    }

private:
    locale_t _loc;
    locale_t _previous;
};

} // namespace

TEST(Value, NumbersIgnoreADecimalCommaLocale)
{
    engine::testing::TempDir dir;
    locale_t comma = makeCommaLocale(dir);
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is available or can be built";
    // From here to the end of the test, C library number formatting on this thread uses the comma.
    ThreadLocale active(comma);

    // The locale really is in force for the C library on this thread.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    // printf-style output follows LC_NUMERIC, so "2,5" confirms the locale took effect.
    ASSERT_STREQ(printed, "2,5");

    EXPECT_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_EQ(Value("2.5").asFloat(), 2.5f);
    EXPECT_EQ(Value(" -0.125e1x").asDouble(), -1.25);
    // A comma ends the number whatever the locale, so "2,5" reads as 2.
    EXPECT_EQ(Value("2,5").asDouble(), 2.0);
    // Printing keeps '.' and the usual seven and sixteen fraction digits for float and double.
    EXPECT_EQ(Value(1.5f).asString(), "1.5000000");
    EXPECT_EQ(Value(0.25).asString(), "0.2500000000000000");
    EXPECT_EQ(Value(-1234567).asString(), "-1234567");
}
