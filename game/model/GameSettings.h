#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}

// Server milliseconds as 40 ms ticks: 0 for 0, 1 for 1 to 79, else the
// whole number of ticks.
uint32_t MsToTicks(uint32_t milliseconds);

// The client's camera limits from "ClientGameSettings.xml" and the numbers
// the server sends when the game is entered. Kept by the world manager.
class GameSettings {
public:
    static constexpr const char* kFileName = "ClientGameSettings.xml";
    // A record of the server's list: four words, or none.
    using ServerEntry = std::optional<std::array<uint32_t, 4>>;

    // Whether the file loaded (with its root "GameSettings"). Each of the
    // four elements gives its "Value"; an absent element or attribute gives
    // 0. The camera height is then held to 300..800.
    bool LoadXml(const std::string& fileName = kFileName);

    // The settings part of the game-entered message (little-endian fields).
    // False when the message ends early: what was read stays, the rest keeps
    // its value, and the entries end with the last whole one.
    bool ReadFromStream(netkit::BitStream& stream);
    // The same part as the server writes it, from these settings and the two
    // periods in milliseconds.
    void WriteToStream(netkit::BitStream& stream, uint32_t period1Ms, uint32_t period2Ms) const;

    // Server value n (1 to 10); 0 outside.
    int32_t GetServerValue(int n) const { return n >= 1 && n <= 10 ? serverValues[n - 1] : 0; }
    // The reach radius of the interface's reach test.
    int32_t GetReachRadius() const { return serverValues[1]; }
    // The crime points from which a hero counts as a pirate.
    uint32_t GetCrimeThreshold() const { return serverWordC; }
    // What creating a clan asks of the hero: a level and an amount of money.
    uint32_t GetClanCreationLevel() const { return serverWordB; }
    uint32_t GetClanCreationMoney() const { return serverWordD; }
    // What the hero parameters screen charges in regls: one bought-back skill
    // point, a new name and a new alias.
    int32_t GetBuyBackPrice() const { return serverValues[4]; }
    int32_t GetRenamePrice() const { return serverValues[7]; }
    int32_t GetAliasPrice() const { return serverValues[8]; }

    // Value n at n - 1.
    std::array<int32_t, 10> serverValues = {0, 100, 800, 0, 30, 5, 0, 500, 50, 0};
    uint32_t serverWordA = 0;
    uint32_t serverWordB = 10;
    std::array<uint8_t, 4> serverBytes = {70, 80, 90, 100};
    uint32_t serverWordC = 5;
    uint32_t serverWordD = 99999;
    // Milliseconds from the server, kept as 40 ms ticks.
    uint32_t serverPeriod1 = 0;
    uint32_t serverWordE = 0;
    std::vector<ServerEntry> serverEntries;
    uint32_t serverPeriod2 = 0;

    float cameraRangeMin = 300.0f;
    float cameraRangeMax = 1600.0f;
    float cameraHeight = 375.0f;
    float partyPositionUpdateTime = 1000.0f;
};
