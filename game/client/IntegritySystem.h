#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Describes the client build by its version records and keeps the MD5 of
// them as text. The client's load computes the digest; the login request
// overwrites the text with the login constant before it uses it. One object
// for the program, made on first use and deleted with the client.
class IntegritySystem {
public:
    // Five 32-bit values that identify the build, hashed as 20
    // little-endian bytes.
    using VersionRecord = std::array<uint32_t, 5>;
    // This build's record.
    static constexpr VersionRecord kBuildRecord = {1, 74, 0, 0x4B56524Eu, 20261213};

    // The one object, made on first use.
    static IntegritySystem* GetInstance();
    // Deletes the object; the next GetInstance makes a new one.
    static void DestroyInstance();
    static bool Exists();

    // An empty digest and the build's record.
    IntegritySystem();
    // Clears the program's pointer when it names this object.
    virtual ~IntegritySystem();

    IntegritySystem(const IntegritySystem&) = delete;
    IntegritySystem& operator=(const IntegritySystem&) = delete;

    // The digest of every record in order, as 32 lower-case hexadecimal
    // digits, replacing the text.
    void ComputeDigest();

    const std::vector<VersionRecord>& GetRecords() const { return _records; }

    std::string digest;

private:
    std::vector<VersionRecord> _records;
};
