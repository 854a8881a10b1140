#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// MD5 digests (RFC 1321).

// Incremental state. A new context holds the initial values; Md5Finish
// leaves it spent.
struct Md5Context {
    uint32_t a = 0x67452301u;
    uint32_t b = 0xefcdab89u;
    uint32_t c = 0x98badcfeu;
    uint32_t d = 0x10325476u;
    uint32_t countLow = 0;  // bytes hashed, low half
    uint32_t countHigh = 0; // bytes hashed, high half
    uint32_t fill = 0;      // bytes waiting in the block buffer
    uint8_t buffer[128] = {};
};

void Md5Update(const void* bytes, size_t length, Md5Context& context);
void Md5Finish(Md5Context& context, uint8_t digest[16]);
void Md5Buffer(const void* bytes, size_t length, uint8_t digest[16]);

// 32 lower-case hexadecimal digits of the digest of the text's bytes; null or
// empty text gives the empty text. The buffer belongs to the calling thread
// and is overwritten by its next call.
const char* Md5Hex(const char* text);
// The digest of the bytes as 32 lower-case hexadecimal digits (zero bytes
// included).
std::string Md5HexString(const void* bytes, size_t length);
