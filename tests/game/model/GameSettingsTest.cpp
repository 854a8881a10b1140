/*
 * Checks GameSettings defaults, loading camera values from an XML file, and the binary server
 * message. The round trip uses WriteToStream, which takes its two periods in milliseconds, and
 * ReadFromStream, which stores them as ticks of 40 ms. A hand-built little-endian message, made
 * with Wire, pins the field order independently of WriteToStream. The cut-message test shows that
 * a failed read keeps whatever it had already read and leaves the rest untouched.
 */
#include "game/model/GameSettings.h"

#include "netkit/BitStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::testing::TempDir;

namespace {

// Wraps the given elements in an XML declaration and the GameSettings root element that LoadXml
// requires.
std::string SettingsFile(const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<GameSettings>" + children + "</GameSettings>";
}

TEST(GameSettings, StartWithTheirDefaults)
{
    const GameSettings settings;
    EXPECT_EQ(settings.serverValues, (std::array<int32_t, 10>{0, 100, 800, 0, 30, 5, 0, 500, 50, 0}));
    // GetServerValue is 1-based: 2 gives the second element, 100, while 0 and 11 fall outside and
    // give 0.
    EXPECT_EQ(settings.GetServerValue(2), 100);
    EXPECT_EQ(settings.GetServerValue(0), 0);
    EXPECT_EQ(settings.GetServerValue(11), 0);
    EXPECT_EQ(settings.GetReachRadius(), 100);
    EXPECT_EQ(settings.serverWordB, 10u);
    EXPECT_EQ(settings.serverBytes, (std::array<uint8_t, 4>{70, 80, 90, 100}));
    EXPECT_EQ(settings.GetCrimeThreshold(), 5u);
    EXPECT_EQ(settings.serverWordD, 99999u);
    EXPECT_TRUE(settings.serverEntries.empty());
    EXPECT_EQ(settings.cameraRangeMin, 300.0f);
    EXPECT_EQ(settings.cameraRangeMax, 1600.0f);
    EXPECT_EQ(settings.cameraHeight, 375.0f);
    EXPECT_EQ(settings.partyPositionUpdateTime, 1000.0f);
}

TEST(GameSettings, TheFileGivesItsValuesAndZeroForWhatItLacks)
{
    TempDir dir;
    struct Case {
        const char* children;
        float rangeMin;
        float rangeMax;
        float height;
        float partyTime;
    };
    const Case cases[] = {
        {R"(<InterfaceCameraRangeMin Value="250.5"/><InterfaceCameraRangeMax Value="1800"/>
            <CameraHeight Value="500"/><TimeUpdatePosInParty Value="750"/>)",
         250.5f, 1800.0f, 500.0f, 750.0f},
        // The camera height is held to 300..800.
        {R"(<CameraHeight Value="900"/>)", 0.0f, 0.0f, 800.0f, 0.0f},
        {R"(<CameraHeight Value="200"/>)", 0.0f, 0.0f, 300.0f, 0.0f},
        // A missing element or attribute gives 0, so 300 for the height.
        {"", 0.0f, 0.0f, 300.0f, 0.0f},
        {R"(<InterfaceCameraRangeMax/><CameraHeight Value="six"/>)", 0.0f, 0.0f, 300.0f, 0.0f},
    };
    for (const Case& c : cases) {
        GameSettings settings;
        // dir.write returns the path of the file it wrote. Each case starts from fresh settings,
        // so the zeros come from the file, not from earlier cases.
        ASSERT_TRUE(settings.LoadXml(dir.write("ClientGameSettings.xml", SettingsFile(c.children))));
        EXPECT_EQ(settings.cameraRangeMin, c.rangeMin) << c.children;
        EXPECT_EQ(settings.cameraRangeMax, c.rangeMax) << c.children;
        EXPECT_EQ(settings.cameraHeight, c.height) << c.children;
        EXPECT_EQ(settings.partyPositionUpdateTime, c.partyTime) << c.children;
    }

    // Without the file or its root the defaults stay.
    for (const std::string& file : {dir.path() + "Missing.xml", dir.write("Other.xml", "<Settings/>")}) {
        GameSettings settings;
        // LoadXml fails and leaves the defaults in place, for example the camera height of 375.
        EXPECT_FALSE(settings.LoadXml(file)) << file;
        EXPECT_EQ(settings.cameraHeight, 375.0f);
    }
}

// The settings part as a server would send it, byte by byte.
struct Wire {
    // Little appends the low size bytes of value, least significant first: Little(0x1234, 2) gives
    // 0x34, 0x12.
    std::vector<uint8_t> bytes;

    void Little(uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    netkit::BitStream Stream() const
    {
        return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

TEST(GameSettings, TheMessageIsLittleEndianWithPeriodsInTicksAndWordsReordered)
{
    netkit::BitStream stream;
    // Not on a byte boundary: the part is read as it stands.
    stream.Write(true);
    GameSettings sent;
    sent.serverValues = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFF};
    sent.serverWordA = 0x01020304;
    sent.serverWordB = 0xA0B0C0D0;
    sent.serverBytes = {11, 22, 33, 44};
    sent.serverWordC = 77;
    sent.serverWordD = 88;
    sent.serverWordE = 99;
    sent.serverEntries = {std::array<uint32_t, 4>{30, 10, 20, 40}, std::nullopt, std::array<uint32_t, 4>{3, 1, 2, 4}};
    // The periods 39 ms and 80 ms become 1 and 2 ticks, as MsToTicks gives below.
    sent.WriteToStream(stream, 39, 80);

    bool first = false;
    ASSERT_TRUE(stream.Read(first));
    GameSettings settings;
    // The five preset entries are replaced by the three that are read, not merged with them.
    settings.serverEntries = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(settings.ReadFromStream(stream));
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    EXPECT_EQ(settings.serverValues, sent.serverValues);
    // The values travel as 16 bits and read back unsigned, so 0xFFFF is 65535, not −1.
    EXPECT_EQ(settings.GetServerValue(10), 65535);
    EXPECT_EQ(settings.serverWordA, 0x01020304u);
    EXPECT_EQ(settings.serverWordB, 0xA0B0C0D0u);
    EXPECT_EQ(settings.serverBytes, sent.serverBytes);
    EXPECT_EQ(settings.serverWordC, 77u);
    EXPECT_EQ(settings.serverWordD, 88u);
    EXPECT_EQ(settings.serverWordE, 99u);
    EXPECT_EQ(settings.serverPeriod1, 1u);
    EXPECT_EQ(settings.serverPeriod2, 2u);
    EXPECT_EQ(settings.serverEntries, sent.serverEntries);

    // The order of the wire, in the server's own words.
    Wire wire;
    // Ten 2-byte values come first. The second is 0x1234 to check that both bytes are used.
    for (int n = 1; n <= 10; ++n)
        wire.Little(static_cast<uint32_t>(n == 2 ? 0x1234 : n), 2);
    wire.Little(0xA, 4);
    wire.Little(0xB, 4);
    // The first of the four bytes sits between word B and word E, and E comes before C and D. The
    // read order therefore differs from the field order.
    wire.Little(1, 1);
    wire.Little(0xE, 4);
    wire.Little(0xC, 4);
    wire.Little(0xD, 4);
    wire.Little(2, 1);
    wire.Little(3, 1);
    wire.Little(4, 1);
    // The periods arrive in milliseconds: 0 stays 0 ticks and 4000 becomes 100.
    wire.Little(0, 4);
    wire.Little(4000, 4);
    // n = 0: one entry, present, its words 1, 2, 3, 4 (the presence bit
    // shifts them by one bit).
    wire.Little(0, 1);
    wire.bytes.insert(wire.bytes.end(), {0x80, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00,
                                         0x02, 0x00, 0x00, 0x00, 0x00});
    netkit::BitStream fromServer = wire.Stream();
    GameSettings read;
    ASSERT_TRUE(read.ReadFromStream(fromServer));
    EXPECT_EQ(read.GetServerValue(1), 1);
    EXPECT_EQ(read.GetServerValue(2), 0x1234);
    EXPECT_EQ(read.GetServerValue(10), 10);
    EXPECT_EQ(read.serverWordA, 0xAu);
    EXPECT_EQ(read.serverWordB, 0xBu);
    EXPECT_EQ(read.serverWordE, 0xEu);
    EXPECT_EQ(read.serverWordC, 0xCu);
    EXPECT_EQ(read.serverWordD, 0xDu);
    EXPECT_EQ(read.serverBytes, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(read.serverPeriod1, 0u);
    EXPECT_EQ(read.serverPeriod2, 100u);
    ASSERT_EQ(read.serverEntries.size(), 1u);
    ASSERT_TRUE(read.serverEntries[0].has_value());
    EXPECT_EQ(*read.serverEntries[0], (std::array<uint32_t, 4>{3, 1, 2, 4}));
}

TEST(GameSettings, AMessageCutInsideTheEntriesStopsAtTheLastWholeEntry)
{
    // Entries, as the cuts below show: a present entry takes one presence bit plus 4 × 32 = 128
    // bits of words, and an absent entry takes only its bit.
    GameSettings sent;
    sent.serverEntries = {std::array<uint32_t, 4>{1, 2, 3, 4}, std::nullopt, std::array<uint32_t, 4>{5, 6, 7, 8}};
    netkit::BitStream whole;
    // 400 ms and 800 ms become 10 and 20 ticks.
    sent.WriteToStream(whole, 400, 800);
    const uint32_t bits = whole.GetNumberOfBitsUsed();
    // Cut inside the third entry's words, after its presence bit and before
    // it, and inside the fixed part.
    const struct {
        uint32_t cut;
        size_t entries;
        bool periods;
    } cases[] = {{bits - 8, 2, true}, {bits - 128, 2, true}, {bits - 129, 2, true}, {bits - 130, 1, true},
                 {200, 0, false}};
    for (const auto& c : cases) {
        netkit::BitStream cut;
        // Copies only the first c.cut bits of the whole message into a new stream.
        cut.WriteBits(whole.GetData(), c.cut, false);
        GameSettings settings;
        settings.serverEntries = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        // Every cut read fails, but it keeps the entries it finished.
        EXPECT_FALSE(settings.ReadFromStream(cut)) << c.cut;
        if (c.periods) {
            EXPECT_EQ(settings.serverPeriod1, 10u) << c.cut;
            EXPECT_EQ(settings.serverPeriod2, 20u) << c.cut;
            EXPECT_EQ(settings.serverEntries.size(), c.entries) << c.cut;
            if (c.entries > 0) {
                EXPECT_EQ(settings.serverEntries[0], sent.serverEntries[0]);
            }
        } else {
            // Cut before the entries: the old list and what was not read stay.
            EXPECT_EQ(settings.serverEntries.size(), 4u);
            EXPECT_EQ(settings.serverWordD, 99999u);
        }
    }
}

TEST(GameSettings, MillisecondsBecomeTicksOf40)
{
    const struct {
        uint32_t ms;
        uint32_t ticks;
    } cases[] = {{0, 0}, {1, 1}, {39, 1}, {40, 1}, {79, 1}, {80, 2}, {4000, 100}, {0xFFFFFFFF, 107374182}};
    for (const auto& c : cases)
        EXPECT_EQ(MsToTicks(c.ms), c.ticks) << c.ms;
}

} // namespace
