#pragma once

#include "game/client/MessageIds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}

// The messages of the login: each record reads its body after the id byte
// (false on a failed or truncated read, the record cleared first) and writes
// the id and the body.

// 152: log in with the login name and the salted digest.
struct LoginRequest {
    static constexpr uint8_t kId = kMsgLoginRequest;
    static constexpr uint8_t kVersionByte = 1;
    static constexpr uint16_t kVersionNumber = 74;
    static constexpr uint8_t kFinalByte = 3;

    uint8_t versionByte = kVersionByte;
    uint16_t versionNumber = kVersionNumber;
    std::string login;
    std::string digest;
    std::string machineId;
    uint8_t finalByte = kFinalByte;

    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// One hero of the account (or another line of a refusal) in a login response.
struct LoginResponseEntry {
    // The entry types that carry an id.
    static bool HasId(uint8_t type) { return type == 0 || type == 1; }

    std::string name;
    std::string secondText;
    // 0 unless the type carries one.
    int32_t id = 0;
    uint8_t type = 0;
    // Left empty by the reader; the login screen's own.
    std::string thirdText;
    std::string fourthText;
};

// 50: the answer to the login request.
struct LoginResponse {
    enum Kind : uint8_t {
        kVersionRefused = 0,
        kHeroList = 1,
        kNoHero = 2,
        kBanned = 14,
    };
    // Kinds 1 and 2: the account is logged in.
    bool LoggedIn() const { return kind == kHeroList || kind == kNoHero; }

    uint8_t kind = 0;
    uint8_t secondByte = 0;
    uint16_t value = 0;
    std::string text;
    // Minutes of a ban.
    int32_t number = 0;
    // The reason of a ban.
    std::string secondText;
    std::vector<LoginResponseEntry> entries;

    // A truncated run of entries keeps the entries read whole.
    bool Read(netkit::BitStream& stream);
    // The text and entries follow only when either is there.
    void Write(netkit::BitStream& stream) const;
};

// 150: play the hero of an entry.
struct LoginHeroRequest {
    static constexpr uint8_t kId = kMsgLoginHero;
    uint8_t type = 0;
    uint32_t id = 0;

    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 151: create a hero.
struct CreateHeroRequest {
    static constexpr uint8_t kId = kMsgCreateHero;
    std::string heroName;
    uint8_t choice = 0;
    std::string passwordDigest;
    std::string login;
    bool flag = false;

    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 48 (after a hero choice) and 49 (after a hero creation): kind 13 names
// the world and the start point.
struct HeroResponse {
    static constexpr uint8_t kHeroReady = 13;
    static constexpr size_t kStartPointBytes = 12;

    uint8_t id = kMsgHeroResponse;
    uint8_t kind = 0;
    std::string worldName;
    // Two floats (x, y) in the client's byte order and a 32-bit value, as
    // they stand in the stream.
    uint8_t startPoint[kStartPointBytes] = {};

    bool Ready() const { return kind == kHeroReady; }
    float StartX() const;
    float StartY() const;
    void SetStart(float x, float y, int32_t value);

    // Leaves the id as it is: the dispatcher has read it.
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// The login digest: the lower-case hexadecimal MD5 of the login constant,
// the password digest and the server's text, one after the other.
std::string MakeLoginDigest(const std::string& loginConstant, const std::string& passwordDigest,
                            const std::string& serverText);
