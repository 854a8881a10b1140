/*
 * Checks how property-list XML is read into ValueMap and ValueVector, and how those are written
 * back out. Text goes in through readDict, which hands the bytes to the FileUtils singleton. plist
 * wraps a body in the XML declaration and the plist element, so each case spells out only its
 * containers. The reading tests cover typed scalars, conversion of element text, key handling,
 * nesting and a table of broken documents. The file tests resolve names through search paths, and
 * the writer tests check the written text and that it reads back unchanged.
 */
#include "engine/base/DictMaker.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace engine;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

ValueMap readDict(const std::string& xml)
{
    // The size is cast to int, so this helper only suits documents under INT_MAX bytes; data() and
    // size() pass the text without its terminator.
    return FileUtils::getInstance()->getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
}

std::string plist(const std::string& body)
{
    // No DOCTYPE line is added, and reading works without one.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(DictMaker, ReadsScalarsWithTheirTypes)
{
    ValueMap dict = readDict(plist("<dict><key>a</key><integer>1</integer><key>b</key><real>2.5</real>"
                                   "<key>c</key><true/><key>d</key><false>ignored</false>"
                                   "<key>e</key><string>text</string></dict>"));
    // The count is asserted first because the checks below index with operator[], which would
    // insert any missing key.
    ASSERT_EQ(dict.size(), 5u);
    EXPECT_EQ(dict["a"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(dict["a"].asInt(), 1);
    EXPECT_EQ(dict["b"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(dict["b"].asDouble(), 2.5);
    EXPECT_EQ(dict["c"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(dict["c"].asBool());
    // A false element that holds text still reads as false: only the element name picks the value.
    EXPECT_EQ(dict["d"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(dict["d"].asBool());
    EXPECT_EQ(dict["e"].asString(), "text");
}

TEST(DictMaker, ConvertsValueTextsLikeTheCLibrary)
{
    ValueMap dict = readDict(plist("<dict><key>i</key><integer>12abc</integer><key>empty</key><integer/>"
                                   "<key>r</key><real>1.123456789</real>"
                                   "<key>s</key><string>  a &amp; b  </string><key>e</key><string></string></dict>"));
    // "12abc" keeps only its leading digits, as atoi would.
    EXPECT_EQ(dict["i"].asInt(), 12);
    EXPECT_EQ(dict["empty"].getType(), Value::Type::INTEGER);
    // An empty integer element still makes an INTEGER entry, with the value 0.
    EXPECT_EQ(dict["empty"].asInt(), 0);
    // The stored double equals the literal 1.1234567 exactly, so digits past the seventh decimal
    // are not kept on reading.
    EXPECT_EQ(dict["r"].asDouble(), 1.1234567);
    // Leading and trailing spaces survive, and the &amp; entity becomes a plain ampersand.
    EXPECT_EQ(dict["s"].asString(), "  a & b  ");
    // An empty string element still makes a STRING entry rather than being skipped.
    EXPECT_EQ(dict["e"].getType(), Value::Type::STRING);
    EXPECT_EQ(dict["e"].asString(), "");
}

TEST(DictMaker, KeyRules)
{
    // The later of two equal keys wins; a key without text leaves the
    // previous key in force.
    ValueMap dict = readDict(plist("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer>"
                                   "<key>m</key><integer>3</integer><key/><integer>4</integer></dict>"));
    // Traced through the cases: k gets 1 and then 2. m gets 3, and the empty key leaves m current,
    // so 4 replaces 3.
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict["k"].asInt(), 2);
    EXPECT_EQ(dict["m"].asInt(), 4);
}

TEST(DictMaker, BuildsNestedContainersInOrder)
{
    // "after" comes after the array closes, so it must land back in the outer dictionary rather
    // than in the array.
    ValueMap dict = readDict(plist("<dict><key>frames</key><array>"
                                   "<dict><key>n</key><string>first</string></dict>"
                                   "<dict><key>n</key><string>second</string></dict>"
                                   "<array><integer>7</integer></array><integer>8</integer></array>"
                                   "<key>after</key><integer>9</integer></dict>"));
    ASSERT_EQ(dict["frames"].getType(), Value::Type::VECTOR);
    const ValueVector& frames = dict["frames"].asValueVector();
    // There are four elements in document order: two dictionaries, the inner array and the bare
    // integer. Each closing tag returns to its enclosing container.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].asValueMap().at("n").asString(), "first");
    EXPECT_EQ(frames[1].asValueMap().at("n").asString(), "second");
    ASSERT_EQ(frames[2].asValueVector().size(), 1u);
    EXPECT_EQ(frames[2].asValueVector()[0].asInt(), 7);
    EXPECT_EQ(frames[3].asInt(), 8);
    EXPECT_EQ(dict["after"].asInt(), 9);
}

TEST(DictMaker, MalformedOrMisplacedDocumentsGiveWhatCanBeRead)
{
    // Each case pairs a document with the number of entries readDict returns. Broken or wrongly
    // shaped input gives a smaller or empty map rather than an error.
    const struct {
        const char* xml;
        size_t entries;
    } cases[] = {
        {"", 0},
        {"not xml at all", 0},
        {"<dict>", 0},
        {"<plist><dict><key>a</key><integer>1</integer>", 0},
        {"<dict><key>a</key><integer>1</integer></array></dict>", 0},
        {"</dict>", 0},
        // Values with no open container have nowhere to go.
        {"<integer>5</integer>", 0},
        {"<root><key>a</key><true/><string>x</string></root>", 0},
        {"<dict><key>a</key><integer>1</integer></dict><key>b</key><integer>2</integer>", 1},
        // A root container of the other kind.
        {"<array><integer>1</integer><dict><key>a</key><integer>1</integer></dict></array>", 0},
        {"<array><array><dict><key>a</key><dict><key>b</key><true/></dict></dict></array></array>", 0},
        // A second dictionary at the top adds to the first.
        {"<dict><key>a</key><integer>1</integer></dict><dict><key>b</key><integer>2</integer></dict>", 2},
        {"<dict><key>a</key><data>AAAA</data><date>2020</date><key>b</key><integer>2</integer></dict>", 1},
    };
    // The document is streamed into the failure message so that a mismatch names its case. Note
    // that the data and date elements leave key a without a value, so only b counts.
    for (const auto& c : cases)
        EXPECT_EQ(readDict(c.xml).size(), c.entries) << c.xml;
}

TEST(DictMaker, ReadsFilesThroughTheFileUtilities)
{
    // The temporary directory becomes the only search path, so the bare file names below resolve
    // inside it.
    TempDir dir;
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({dir.path()});
    dir.write("list.plist", plist("<array><string>a</string><integer>2</integer><true/></array>"));
    dir.write("dict.plist", plist("<dict><key>k</key><string>v</string></dict>"));

    ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asString(), "a");
    EXPECT_EQ(list[1].asInt(), 2);
    EXPECT_TRUE(list[2].asBool());

    EXPECT_EQ(files->getValueMapFromFile("dict.plist")["k"].asString(), "v");
    // Asking for the other kind of root gives an empty result, not a conversion.
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("dict.plist").empty());
    // A file that does not exist also gives an empty map.
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
    // Calling DictMaker directly with a full path behaves the same for a missing file.
    EXPECT_TRUE(DictMaker().readDictionaryFromFile(dir.path() + "missing.plist").empty());
}

TEST(PropertyListWriter, WritesValuesThatReadBack)
{
    TempDir dir;
    FileUtils* files = FileUtils::getInstance();
    ValueVector inner;
    inner.push_back(Value(ValueMap{{"deep", Value("x<&>y")}}));
    inner.push_back(Value(false));
    // The map mixes a float, a double, a negative int, a bool, a string padded with spaces, a
    // vector holding a map and false, and a nested map.
    ValueMap map{
        {"f", Value(1.5f)}, {"d", Value(0.25)}, {"i", Value(-3)}, {"b", Value(true)},
        {"s", Value(" spaced ")}, {"v", Value(std::move(inner))}, {"m", Value(ValueMap{{"n", Value(1)}})},
    };
    const std::string path = dir.path() + "out.plist";
    ASSERT_TRUE(files->writeToFile(map, path));

    const std::string text = readFile(path);
    // rfind with position 0 can only match at the start, so this checks that the file opens with
    // the declaration followed by the DOCTYPE.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u);
    // The root dictionary sits on its own line, indented four spaces inside plist.
    EXPECT_NE(text.find("<plist version=\"1.0\">\n    <dict>\n"), std::string::npos);
    // A float is written with seven decimals and a double with sixteen: 1.5f becomes 1.5000000 and
    // 0.25 becomes 0.2500000000000000.
    EXPECT_NE(text.find("<real>1.5000000</real>"), std::string::npos);
    EXPECT_NE(text.find("<real>0.2500000000000000</real>"), std::string::npos);
    EXPECT_NE(text.find("<true/>"), std::string::npos);

    ValueMap back = files->getValueMapFromFile(path);
    ASSERT_EQ(back.size(), map.size());
    // The float comes back as DOUBLE, because reading has only one real type.
    EXPECT_EQ(back["f"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back["f"].asDouble(), 1.5);
    EXPECT_EQ(back["d"].asDouble(), 0.25);
    EXPECT_EQ(back["i"].asInt(), -3);
    EXPECT_EQ(back["b"].getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back["s"].asString(), " spaced ");
    const ValueVector& v = back["v"].asValueVector();
    ASSERT_EQ(v.size(), 2u);
    // "x<&>y" survives the round trip, so the writer escapes the markup characters and the reader
    // turns them back.
    EXPECT_EQ(v[0].asValueMap().at("deep").asString(), "x<&>y");
    EXPECT_FALSE(v[1].asBool());
    EXPECT_EQ(back["m"].asValueMap().at("n").asInt(), 1);
}

TEST(PropertyListWriter, ValuesWithoutAnElementLeaveTheKeyAlone)
{
    TempDir dir;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = dir.path() + "none.plist";
    // A null Value has no element to write.
    ASSERT_TRUE(files->writeValueMapToFile(ValueMap{{"gone", Value()}}, path));
    // Its key line is followed directly by the dictionary's close.
    EXPECT_NE(readFile(path).find("<key>gone</key>\n    </dict>"), std::string::npos);
    // On reading, a key with no value adds no entry.
    EXPECT_TRUE(files->getValueMapFromFile(path).empty());

    ValueVector list;
    list.push_back(Value());
    // A map with int keys gets no element either.
    list.push_back(Value(ValueMapIntKey{{1, Value(2)}}));
    list.push_back(Value(7));
    ASSERT_TRUE(files->writeValueVectorToFile(list, path));
    ValueVector back = files->getValueVectorFromFile(path);
    // Only 7 remains: the null value and the int-key map leave nothing in the written array.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].asInt(), 7);
}
