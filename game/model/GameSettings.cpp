/*
 * Fills the game settings from an XML file of camera limits and from the server's settings block
 * of the game-entered message, whose fields are little-endian bytes. ReadFromStream and
 * WriteToStream walk the same field order, which is not the member order, and the writer undoes
 * the word shuffle that the reader applies to each entry. The two periods are kept as 40 ms ticks.
 */
#include "game/model/GameSettings.h"

#include "game/base/XmlHelpers.h"

#include "netkit/BitStream.h"

#include <tinyxml2.h>

#include <algorithm>
#include <type_traits>

namespace {

constexpr uint32_t kTickMs = 40;
// The camera height from the file is held between these two bounds; the range limits are taken as
// they stand.
constexpr float kLowestCameraHeight = 300.0f;
constexpr float kHighestCameraHeight = 800.0f;

// Unlike the protocol's plain fields, this part of the message is
// little-endian: the bytes as they stand in the stream, lowest first.
template <typename T>
bool ReadLittle(netkit::BitStream& stream, T& value)
{
    static_assert(std::is_unsigned_v<T>);
    unsigned char bytes[sizeof(T)] = {};
    // The bytes go to a local buffer first, so a short read leaves value as it was.
    if (!stream.Read(reinterpret_cast<char*>(bytes), sizeof(T)))
        return false;
    T read = 0;
    // Byte i lands at bit 8*i, so bytes 0x34 then 0x12 build the uint16_t 0x1234; the writer below
    // sends them in that same order.
    for (size_t i = 0; i < sizeof(T); ++i)
        read = static_cast<T>(read | static_cast<T>(bytes[i]) << (8 * i));
    value = read;
    return true;
}

template <typename T>
void WriteLittle(netkit::BitStream& stream, T value)
{
    static_assert(std::is_unsigned_v<T>);
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    stream.Write(bytes, sizeof(T));
}

float ValueOf(const tinyxml2::XMLElement& root, const char* name)
{
    return ReadXmlAttributeFloat(root.FirstChildElement(name), "Value");
}

} // namespace

uint32_t MsToTicks(uint32_t milliseconds)
{
    if (milliseconds == 0)
        return 0;
    // 0 gives 0, 30 gives 1, 79 gives 79/40 = 1, and 100 gives 2; the remainder is dropped.
    return milliseconds < kTickMs ? 1 : milliseconds / kTickMs;
}

bool GameSettings::LoadXml(const std::string& fileName)
{
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, fileName))
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("GameSettings");
    if (!root)
        return false;
    cameraRangeMin = ValueOf(*root, "InterfaceCameraRangeMin");
    cameraRangeMax = ValueOf(*root, "InterfaceCameraRangeMax");
    // An absent element reads 0 and so becomes 300; 900 becomes 800.
    cameraHeight = std::clamp(ValueOf(*root, "CameraHeight"), kLowestCameraHeight, kHighestCameraHeight);
    partyPositionUpdateTime = ValueOf(*root, "TimeUpdatePosInParty");
    return true;
}

bool GameSettings::ReadFromStream(netkit::BitStream& stream)
{
    // Ten 16-bit values in order, each stored as it arrives, so a cut message keeps those already
    // read; held in int32_t, they range from 0 to 65535.
    for (int n = 1; n <= 10; ++n) {
        uint16_t value = 0;
        if (!ReadLittle(stream, value))
            return false;
        serverValues[n - 1] = value;
    }
    uint32_t period1 = 0;
    uint32_t period2 = 0;
    // Wire order is A, B, byte 0, E, C, D, bytes 1 to 3, then the first period; the chain stops at
    // the first failing read, and the fields before it are already changed.
    if (!ReadLittle(stream, serverWordA) || !ReadLittle(stream, serverWordB) || !ReadLittle(stream, serverBytes[0])
        || !ReadLittle(stream, serverWordE) || !ReadLittle(stream, serverWordC) || !ReadLittle(stream, serverWordD)
        || !ReadLittle(stream, serverBytes[1]) || !ReadLittle(stream, serverBytes[2])
        || !ReadLittle(stream, serverBytes[3]) || !ReadLittle(stream, period1))
        return false;
    // Converted before the second period is read, so a message cut there still updates the first.
    serverPeriod1 = MsToTicks(period1);
    if (!ReadLittle(stream, period2))
        return false;
    serverPeriod2 = MsToTicks(period2);

    // The count byte is the number of entries minus one: 0 means one entry, 255 means 256.
    uint8_t last = 0;
    if (!ReadLittle(stream, last))
        return false;
    // The entries replace the old ones as they come; a message cut inside
    // them ends the list with the last whole entry.
    std::vector<ServerEntry> entries;
    entries.reserve(static_cast<size_t>(last) + 1);
    bool whole = true;
    for (int i = 0; i <= last && whole; ++i) {
        bool present = false;
        if (!stream.Read(present)) {
            whole = false;
            break;
        }
        ServerEntry entry;
        if (present) {
            std::array<uint32_t, 4> words = {};
            for (uint32_t& word : words)
                whole = whole && ReadLittle(stream, word);
            if (!whole)
                break;
            // Kept third, first, second, fourth.
            entry = std::array<uint32_t, 4>{words[2], words[0], words[1], words[3]};
        }
        // An absent entry is kept as an empty optional, so the positions in the list match the
        // wire.
        entries.push_back(entry);
    }
    // Once the count byte is read, the old entries are replaced even when the message is cut; an
    // earlier failure leaves them untouched.
    serverEntries = std::move(entries);
    return whole;
}

void GameSettings::WriteToStream(netkit::BitStream& stream, uint32_t period1Ms, uint32_t period2Ms) const
{
    // Each value is cut to its low 16 bits, the reader's width.
    for (int32_t value : serverValues)
        WriteLittle(stream, static_cast<uint16_t>(value));
    WriteLittle(stream, serverWordA);
    WriteLittle(stream, serverWordB);
    WriteLittle(stream, serverBytes[0]);
    WriteLittle(stream, serverWordE);
    WriteLittle(stream, serverWordC);
    WriteLittle(stream, serverWordD);
    WriteLittle(stream, serverBytes[1]);
    WriteLittle(stream, serverBytes[2]);
    WriteLittle(stream, serverBytes[3]);
    // The periods go out as given, in milliseconds; the stored tick counts are not used.
    WriteLittle(stream, period1Ms);
    WriteLittle(stream, period2Ms);
    // At least one entry travels: the count byte holds the number minus one.
    const size_t count = std::clamp<size_t>(serverEntries.size(), 1, 256);
    // An empty list still sends count byte 0 and one absent entry; only the first 256 of a longer
    // list are sent.
    WriteLittle(stream, static_cast<uint8_t>(count - 1));
    for (size_t i = 0; i < count; ++i) {
        const ServerEntry& entry = i < serverEntries.size() ? serverEntries[i] : ServerEntry();
        stream.Write(entry.has_value());
        if (!entry)
            continue;
        // Stored third, first, second, fourth: back in wire order.
        for (uint32_t word : {(*entry)[1], (*entry)[2], (*entry)[0], (*entry)[3]})
            WriteLittle(stream, word);
    }
}
