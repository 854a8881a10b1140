/*
 * Computes an MD5 over the build's version records, each written as 20 little-endian bytes in list
 * order, and stores it in digest as 32 lower-case hexadecimal digits. GetInstance makes the single
 * object lazily, and its destructor clears the shared pointer, so Exists turns false after
 * DestroyInstance.
 */
#include "game/client/IntegritySystem.h"

#include "game/base/Md5.h"

namespace {

IntegritySystem* s_instance = nullptr;

} // namespace

IntegritySystem* IntegritySystem::GetInstance()
{
    if (!s_instance)
        s_instance = new IntegritySystem;
    return s_instance;
}

void IntegritySystem::DestroyInstance()
{
    // The destructor sets s_instance back to null, so the next GetInstance builds a fresh object.
    delete s_instance;
}

bool IntegritySystem::Exists()
{
    return s_instance != nullptr;
}

IntegritySystem::IntegritySystem()
    : _records{kBuildRecord}
{
}

IntegritySystem::~IntegritySystem()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void IntegritySystem::ComputeDigest()
{
    Md5Context context;
    for (const VersionRecord& record : _records) {
        // Little-endian whatever the host.
        uint8_t bytes[20];
        for (size_t value = 0; value < record.size(); ++value) {
            for (size_t shift = 0; shift < 4; ++shift)
                bytes[value * 4 + shift] = static_cast<uint8_t>(record[value] >> (8 * shift));
        }
        Md5Update(bytes, sizeof bytes, context);
    }
    uint8_t sum[16];
    Md5Finish(context, sum);
    static const char kDigits[] = "0123456789abcdef";
    digest.clear();
    for (const uint8_t byte : sum) {
        // The high nibble comes first: a byte of 0xA7 gives "a7".
        digest += kDigits[byte >> 4];
        digest += kDigits[byte & 15];
    }
}
