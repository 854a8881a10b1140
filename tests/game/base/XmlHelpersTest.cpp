/*
 * Tests of the XML helpers. LoadXmlDocument finds names through the FileUtils search paths and
 * fails on broken, empty or missing files. ReadXmlValueInt, ReadXmlAttributeInt and
 * ReadXmlAttributeFloat turn attribute text into numbers, give zero when the text is missing or
 * not numeric, and clamp ints that are too large. CopyXmlAttribute truncates into a fixed buffer.
 * Only the first test touches the shared FileUtils instance; the others parse their own documents.
 */
#include "game/base/XmlHelpers.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <string>

using engine::testing::TempDir;

TEST(XmlHelpers, LoadXmlDocumentFindsFilesThroughTheSearchPaths)
{
    TempDir dir;
    dir.write("data/Good.xml", "<Client><Address Value=\"1.2.3.4\"/></Client>");
    dir.write("data/Broken.xml", "<Client><Address></Client>");
    dir.write("data/Empty.xml", "");
    // The search paths are set on the process-wide FileUtils instance, so the bare names below
    // resolve inside the temporary folder.
    engine::FileUtils::getInstance()->setSearchPaths({dir.path() + "data/"});

    tinyxml2::XMLDocument good;
    EXPECT_TRUE(LoadXmlDocument(good, "Good.xml"));
    ASSERT_NE(good.FirstChildElement("Client"), nullptr);
    tinyxml2::XMLDocument absolute;
    // A full path loads as well, so the search-path lookup does not reject a name that already
    // points at a file.
    EXPECT_TRUE(LoadXmlDocument(absolute, dir.path() + "data/Good.xml"));

    // An unclosed element, a zero-length file and a name found in no search path all report
    // failure.
    for (const char* name : {"Broken.xml", "Empty.xml", "Missing.xml"}) {
        tinyxml2::XMLDocument document;
        EXPECT_FALSE(LoadXmlDocument(document, name)) << name;
    }
}

TEST(XmlHelpers, ReadXmlValueIntReadsTheValueAttributeOfTheFirstChild)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<Root><A Value=\"42\"/><A Value=\"7\"/><B/><C Value=\"-3xyz\"/>"
                             "<D Value=\"abc\"/><E Value=\"99999999999\"/><F Value=\" 12\"/></Root>"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = document.RootElement();
    struct Case {
        const char* child;
        bool found;
        int value;
    };
    // B has no Value attribute yet counts as found with 0. C reads its leading -3 and ignores the
    // rest. E clamps to 2147483647. F skips its leading space. Only the missing child Z returns
    // false.
    const Case cases[] = {
        {"A", true, 42}, {"B", true, 0}, {"C", true, -3}, {"D", true, 0},
        {"E", true, 2147483647}, {"F", true, 12}, {"Z", false, 0},
    };
    for (const Case& c : cases) {
        // 123 is a sentinel that every case expects to be overwritten, including the not-found
        // case, which leaves 0.
        int value = 123;
        EXPECT_EQ(ReadXmlValueInt(root, value, c.child), c.found) << c.child;
        EXPECT_EQ(value, c.value) << c.child;
    }
}

TEST(XmlHelpers, AttributesReadAsNumbersGiveZeroWhenMissingOrNotANumber)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<E i=\"-17\" big=\"4000000000\" text=\"abc\" f=\" 2.5e1x\" half=\".5\"/>"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* element = document.RootElement();
    EXPECT_EQ(ReadXmlAttributeInt(element, "i"), -17);
    // 4000000000 is above the int range and is clamped to 2147483647 rather than wrapped.
    EXPECT_EQ(ReadXmlAttributeInt(element, "big"), 2147483647);
    EXPECT_EQ(ReadXmlAttributeInt(element, "text"), 0);
    EXPECT_EQ(ReadXmlAttributeInt(element, "missing"), 0);
    EXPECT_EQ(ReadXmlAttributeInt(nullptr, "i"), 0);
    // " 2.5e1x" reads as 25: the leading space is skipped, the exponent is applied and the
    // trailing x is ignored. A null element gives zero instead of failing.
    EXPECT_FLOAT_EQ(ReadXmlAttributeFloat(element, "f"), 25.0f);
    EXPECT_FLOAT_EQ(ReadXmlAttributeFloat(element, "half"), 0.5f);
    EXPECT_FLOAT_EQ(ReadXmlAttributeFloat(element, "text"), 0.0f);
    EXPECT_FLOAT_EQ(ReadXmlAttributeFloat(nullptr, "f"), 0.0f);
}

TEST(XmlHelpers, CopyXmlAttributeKeepsAtMostNBytesAndAZero)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<E short=\"abc\" exact=\"abcde\" long=\"abcdefgh\"/>"), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* element = document.RootElement();
    struct Case {
        const char* attribute;
        const char* expected;
    };
    const Case cases[] = {{"short", "abc"}, {"exact", "abcde"}, {"long", "abcde"}, {"missing", ""}};
    for (const Case& c : cases) {
        // Six bytes are filled with '#', one more than the limit of 5, so EXPECT_STREQ finds a
        // terminator only if the helper writes one. "abcdefgh" becomes "abcde" plus a zero, and a
        // missing attribute gives the empty string.
        char field[6];
        std::memset(field, '#', sizeof field);
        CopyXmlAttribute(element, field, 5, c.attribute);
        EXPECT_STREQ(field, c.expected) << c.attribute;
    }
}
