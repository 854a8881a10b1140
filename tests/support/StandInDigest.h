#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace engine::testing {

// A stand-in for the digest the game gives the asset manager (FNV-1a, 64
// bits, lower-case hex): the manager only compares texts, so any digest the
// fixtures share will do.
inline std::string standInDigest(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Empty when the file cannot be read.
inline std::string standInFileDigest(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return standInDigest(std::string(std::istreambuf_iterator<char>(in), {}));
}

} // namespace engine::testing
