/*
 * Checks the IntegritySystem singleton and its digest. The digest starts empty and is filled by
 * ComputeDigest from the one version record. It must equal OpenSSL's MD5 of the record's five
 * values, each written as four little-endian bytes. Deleting the instance directly must leave no
 * instance, so GetInstance builds a fresh one with an empty digest. Each test ends with
 * DestroyInstance so the next one starts with no instance.
 */
#include "game/client/IntegritySystem.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// OpenSSL's MD5 of the bytes, as lower-case hexadecimal digits.
std::string opensslMd5(const uint8_t* bytes, size_t length)
{
    // EVP_Digest writes the real digest length (16 for MD5) into size, so the loop produces 32 hex
    // characters.
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes, length, sum, &size, EVP_md5(), nullptr), 1);
    std::string text;
    char pair[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", sum[i]);
        text += pair;
    }
    return text;
}

TEST(IntegritySystem, TheDigestIsTheMd5OfTheRecordsTwentyLittleEndianBytes)
{
    IntegritySystem* system = IntegritySystem::GetInstance();
    EXPECT_TRUE(system->digest.empty());
    ASSERT_EQ(system->GetRecords().size(), 1u);
    system->ComputeDigest();
    const std::string first = system->digest;
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);

    uint8_t bytes[20];
    const IntegritySystem::VersionRecord& record = system->GetRecords()[0];
    // Byte b of value i goes to offset i*4+b, lowest byte first: a value 0x01020304 in slot 1
    // fills bytes 4 to 7 with 04 03 02 01.
    for (size_t i = 0; i < 5; ++i) {
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(record[i] >> (8 * b));
    }
    EXPECT_EQ(first, opensslMd5(bytes, sizeof bytes));

    // Recomputing over other text must give the same value, so ComputeDigest replaces the field
    // rather than building on what it holds.
    system->digest = "the login constant";
    system->ComputeDigest();
    EXPECT_EQ(system->digest, first);
    IntegritySystem::DestroyInstance();
}

TEST(IntegritySystem, AfterTheDestructorANewObjectStartsEmpty)
{
    IntegritySystem* first = IntegritySystem::GetInstance();
    first->ComputeDigest();
    delete first;
    EXPECT_FALSE(IntegritySystem::Exists());
    IntegritySystem* second = IntegritySystem::GetInstance();
    EXPECT_TRUE(IntegritySystem::Exists());
    EXPECT_TRUE(second->digest.empty());
    IntegritySystem::DestroyInstance();
    EXPECT_FALSE(IntegritySystem::Exists());
}

} // namespace
