/*
 * Checks the argument-checked formatter against a table of expected results. Templates whose
 * conversions match the count and kind of the arguments come out as printf would give them. Any
 * other template comes back unformatted, followed by its arguments in brackets, separated by
 * commas.
 */
#include "game/base/FormatChecked.h"

#include <gtest/gtest.h>

#include <string>

// Templates that fit their arguments are formatted as printf would; any
// that does not is shown as it stands with its arguments, never formatted.
TEST(FormatChecked, FormatsOnlyTemplatesThatFitTheirArguments)
{
    const std::string name = "Bob";
    struct Case {
        std::string result;
        std::string expected;
    };
    // Arguments follow their length modifier as printf does: %hhd of 300 gives 300 − 256 = 44, and
    // %x of −1 gives eight f digits. A null char pointer prints as (null). Text passed to %s is
    // never read as a template. A bare template with no arguments gets no brackets. Width 99999
    // and precision 5000 are refused.
    const Case cases[] = {
        {FormatChecked("plain"), "plain"},
        {FormatChecked("%s has %d robots", name, 3), "Bob has 3 robots"},
        {FormatChecked("%5.1f%%", 12.34), " 12.3%"},
        {FormatChecked("%-4s|%04d|%+d", "ab", 42, 7), "ab  |0042|+7"},
        {FormatChecked("%x %X %o %u", 255, 255u, 8, 4000000000u), "ff FF 10 4000000000"},
        {FormatChecked("%x", -1), "ffffffff"},
        {FormatChecked("%lx", -1L), "ffffffffffffffff"},
        {FormatChecked("%hhd", 300), "44"},
        {FormatChecked("%c%c", 'o', 'k'), "ok"},
        {FormatChecked("%lld", 9000000000LL), "9000000000"},
        {FormatChecked("%s", static_cast<const char*>(nullptr)), "(null)"},
        {FormatChecked("%s", "%d%n"), "%d%n"},
        // Too few, too many, the wrong kind.
        {FormatChecked("%s and %s", name), "%s and %s [Bob]"},
        {FormatChecked("%d", 1, 2), "%d [1, 2]"},
        {FormatChecked("%d"), "%d"},
        {FormatChecked("%s", 5), "%s [5]"},
        {FormatChecked("%d", "text"), "%d [text]"},
        {FormatChecked("%f", 3), "%f [3]"},
        {FormatChecked("%d", 2.5), "%d [2.5]"},
        // Conversions that are never accepted.
        {FormatChecked("%n", 1), "%n [1]"},
        {FormatChecked("%*d", 5, 1), "%*d [5, 1]"},
        {FormatChecked("%1$d", 1), "%1$d [1]"},
        {FormatChecked("%99999d", 1), "%99999d [1]"},
        {FormatChecked("%.5000f", 1.0), "%.5000f [1]"},
        {FormatChecked("%ls", "wide"), "%ls [wide]"},
        {FormatChecked("%q", 1), "%q [1]"},
        {FormatChecked("ends with %", 1), "ends with % [1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}
