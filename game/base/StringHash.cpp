/*
 * CRC-32 string ids, one table lookup per byte, from a 256-entry table that makeTable builds at
 * compile time.
 */
#include "game/base/StringHash.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t n = 0; n < 256; ++n) {
        // Each entry is its index shifted right eight times, xoring in the reflected polynomial
        // whenever a 1 bit falls out.
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

} // namespace

uint32_t StringHash(std::string_view text)
{
    uint32_t crc = 0;
    // The table is indexed by the low byte of crc xor the input byte, and the rest of crc shifts
    // down by one byte.
    for (const char c : text)
        crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc;
}
