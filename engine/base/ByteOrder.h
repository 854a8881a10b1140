#pragma once

#include <cstdint>

// Fixed-width integers from file bytes in a stated byte order, independent
// of the machine's. The caller has checked that the bytes are there.
namespace engine {

inline uint32_t readLittleEndian16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

inline uint32_t readLittleEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
           | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t readLittleEndian64(const unsigned char* p)
{
    return static_cast<uint64_t>(readLittleEndian32(p)) | static_cast<uint64_t>(readLittleEndian32(p + 4)) << 32;
}

inline uint32_t readBigEndian16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

inline uint32_t readBigEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8
           | p[3];
}

} // namespace engine
