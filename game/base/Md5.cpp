/*
 * Computes MD5 digests, either incrementally through an Md5Context or in one call. Md5Update
 * counts the bytes, tops up the context's partial block, hashes whole 64-byte blocks straight from
 * the input with transform and keeps the tail in the buffer. Md5Finish pads what is buffered,
 * appends the bit count, runs the final one or two blocks and writes a, b, c and d out
 * little-endian. Md5Buffer chains the two for a whole buffer, and Md5Hex and Md5HexString turn the
 * 16 digest bytes into 32 lower-case hex digits through toHex.
 */
#include "game/base/Md5.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes per block; transform consumes input only in multiples of it, and the context buffer holds
// two of them so the padding can spill into a second block.
constexpr size_t kBlockSize = 64;
constexpr char kHexDigits[] = "0123456789abcdef";

// Every call in transform passes a shift between 4 and 23, so neither shift here reaches 0 or 32.
inline uint32_t rotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Reads byte by byte, so the words come out the same on any host byte order and from any alignment
// of the caller's data.
inline uint32_t loadLittleEndian(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

// The inverse of loadLittleEndian: the low byte goes first, as both the digest and the length
// trailer need.
inline void storeLittleEndian(uint32_t x, uint8_t* p)
{
    p[0] = static_cast<uint8_t>(x);
    p[1] = static_cast<uint8_t>(x >> 8);
    p[2] = static_cast<uint8_t>(x >> 16);
    p[3] = static_cast<uint8_t>(x >> 24);
}

// The four auxiliary functions in the forms with the fewest operations.
inline uint32_t f(uint32_t x, uint32_t y, uint32_t z)
{
    // Takes each bit from y where x has a 1 and from z where x has a 0, without computing ~x.
    return z ^ (x & (y ^ z));
}
inline uint32_t g(uint32_t x, uint32_t y, uint32_t z)
{
    // Takes each bit from x where z has a 1 and from y where z has a 0.
    return y ^ (z & (x ^ y));
}
inline uint32_t h(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t i(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// One operation of a round: only a is rewritten, so transform rotates which of its four variables
// plays a, b, c and d from call to call instead of moving values between them.
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s)
{
    a = b + rotateLeft(a + F(b, c, d) + x + t, s);
}

// Hashes whole 64-byte blocks straight from the caller's memory.
void transform(Md5Context& context, const uint8_t* data, size_t blocks)
{
    // Works on local copies and stores them back after the last block, so the context is read once
    // and written once however many blocks are passed.
    uint32_t a = context.a;
    uint32_t b = context.b;
    uint32_t c = context.c;
    uint32_t d = context.d;
    for (; blocks > 0; --blocks, data += kBlockSize) {
        // The block as sixteen little-endian words; each of the four rounds reads all sixteen in
        // its own order.
        uint32_t x[16];
        for (int k = 0; k < 16; ++k)
            x[k] = loadLittleEndian(data + 4 * k);
        // Kept so that the block's result can be added to the state it started from once all 64
        // steps are done.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        step<f>(a, b, c, d, x[0], 0xd76aa478, 7);
        step<f>(d, a, b, c, x[1], 0xe8c7b756, 12);
        step<f>(c, d, a, b, x[2], 0x242070db, 17);
        step<f>(b, c, d, a, x[3], 0xc1bdceee, 22);
        step<f>(a, b, c, d, x[4], 0xf57c0faf, 7);
        step<f>(d, a, b, c, x[5], 0x4787c62a, 12);
        step<f>(c, d, a, b, x[6], 0xa8304613, 17);
        step<f>(b, c, d, a, x[7], 0xfd469501, 22);
        step<f>(a, b, c, d, x[8], 0x698098d8, 7);
        step<f>(d, a, b, c, x[9], 0x8b44f7af, 12);
        step<f>(c, d, a, b, x[10], 0xffff5bb1, 17);
        step<f>(b, c, d, a, x[11], 0x895cd7be, 22);
        step<f>(a, b, c, d, x[12], 0x6b901122, 7);
        step<f>(d, a, b, c, x[13], 0xfd987193, 12);
        step<f>(c, d, a, b, x[14], 0xa679438e, 17);
        step<f>(b, c, d, a, x[15], 0x49b40821, 22);

        step<g>(a, b, c, d, x[1], 0xf61e2562, 5);
        step<g>(d, a, b, c, x[6], 0xc040b340, 9);
        step<g>(c, d, a, b, x[11], 0x265e5a51, 14);
        step<g>(b, c, d, a, x[0], 0xe9b6c7aa, 20);
        step<g>(a, b, c, d, x[5], 0xd62f105d, 5);
        step<g>(d, a, b, c, x[10], 0x02441453, 9);
        step<g>(c, d, a, b, x[15], 0xd8a1e681, 14);
        step<g>(b, c, d, a, x[4], 0xe7d3fbc8, 20);
        step<g>(a, b, c, d, x[9], 0x21e1cde6, 5);
        step<g>(d, a, b, c, x[14], 0xc33707d6, 9);
        step<g>(c, d, a, b, x[3], 0xf4d50d87, 14);
        step<g>(b, c, d, a, x[8], 0x455a14ed, 20);
        step<g>(a, b, c, d, x[13], 0xa9e3e905, 5);
        step<g>(d, a, b, c, x[2], 0xfcefa3f8, 9);
        step<g>(c, d, a, b, x[7], 0x676f02d9, 14);
        step<g>(b, c, d, a, x[12], 0x8d2a4c8a, 20);

        step<h>(a, b, c, d, x[5], 0xfffa3942, 4);
        step<h>(d, a, b, c, x[8], 0x8771f681, 11);
        step<h>(c, d, a, b, x[11], 0x6d9d6122, 16);
        step<h>(b, c, d, a, x[14], 0xfde5380c, 23);
        step<h>(a, b, c, d, x[1], 0xa4beea44, 4);
        step<h>(d, a, b, c, x[4], 0x4bdecfa9, 11);
        step<h>(c, d, a, b, x[7], 0xf6bb4b60, 16);
        step<h>(b, c, d, a, x[10], 0xbebfbc70, 23);
        step<h>(a, b, c, d, x[13], 0x289b7ec6, 4);
        step<h>(d, a, b, c, x[0], 0xeaa127fa, 11);
        step<h>(c, d, a, b, x[3], 0xd4ef3085, 16);
        step<h>(b, c, d, a, x[6], 0x04881d05, 23);
        step<h>(a, b, c, d, x[9], 0xd9d4d039, 4);
        step<h>(d, a, b, c, x[12], 0xe6db99e5, 11);
        step<h>(c, d, a, b, x[15], 0x1fa27cf8, 16);
        step<h>(b, c, d, a, x[2], 0xc4ac5665, 23);

        step<i>(a, b, c, d, x[0], 0xf4292244, 6);
        step<i>(d, a, b, c, x[7], 0x432aff97, 10);
        step<i>(c, d, a, b, x[14], 0xab9423a7, 15);
        step<i>(b, c, d, a, x[5], 0xfc93a039, 21);
        step<i>(a, b, c, d, x[12], 0x655b59c3, 6);
        step<i>(d, a, b, c, x[3], 0x8f0ccc92, 10);
        step<i>(c, d, a, b, x[10], 0xffeff47d, 15);
        step<i>(b, c, d, a, x[1], 0x85845dd1, 21);
        step<i>(a, b, c, d, x[8], 0x6fa87e4f, 6);
        step<i>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
        step<i>(c, d, a, b, x[6], 0xa3014314, 15);
        step<i>(b, c, d, a, x[13], 0x4e0811a1, 21);
        step<i>(a, b, c, d, x[4], 0xf7537e82, 6);
        step<i>(d, a, b, c, x[11], 0xbd3af235, 10);
        step<i>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
        step<i>(b, c, d, a, x[9], 0xeb86d391, 21);

        // Adding the saved values, rather than replacing them, chains each block onto everything
        // hashed before it.
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    context.a = a;
    context.b = b;
    context.c = c;
    context.d = d;
}

// Writes exactly 32 characters and no terminator, so callers supply the room and the terminator;
// the high nibble comes first, so a byte 0x3a becomes '3' then 'a'.
void toHex(const uint8_t digest[16], char* out)
{
    for (int k = 0; k < 16; ++k) {
        out[2 * k] = kHexDigits[digest[k] >> 4];
        out[2 * k + 1] = kHexDigits[digest[k] & 0x0f];
    }
}

} // namespace

void Md5Update(const void* bytes, size_t length, Md5Context& context)
{
    if (length == 0)
        return;
    const auto* data = static_cast<const uint8_t*>(bytes);
    // The byte count lives in two 32-bit halves: the high half takes the bits of length above 32
    // plus a carry, found when the low half wraps below its old value. Example: countLow
    // 0xFFFFFFF0 plus 0x20 becomes 0x10, which is smaller, so countHigh gains one.
    const uint32_t before = context.countLow;
    context.countLow += static_cast<uint32_t>(length);
    context.countHigh += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 32);
    if (context.countLow < before)
        ++context.countHigh;

    // A waiting partial block is completed first so blocks stay aligned to the start of the
    // message; input too short to complete it is all buffered and the call ends.
    if (context.fill > 0) {
        // Example: with 60 bytes waiting and 10 new ones, take is 4, the buffered block is hashed
        // and 6 bytes go on to the steps below.
        const size_t take = std::min<size_t>(kBlockSize - context.fill, length);
        std::memcpy(context.buffer + context.fill, data, take);
        context.fill += static_cast<uint32_t>(take);
        data += take;
        length -= take;
        if (context.fill < kBlockSize)
            return;
        transform(context, context.buffer, 1);
        context.fill = 0;
    }
    // Whole blocks are hashed in place from the caller's memory without copying; only a tail of
    // fewer than 64 bytes reaches the buffer, which is empty at this point.
    const size_t blocks = length / kBlockSize;
    if (blocks > 0) {
        transform(context, data, blocks);
        data += blocks * kBlockSize;
        length -= blocks * kBlockSize;
    }
    if (length > 0) {
        std::memcpy(context.buffer, data, length);
        context.fill = static_cast<uint32_t>(length);
    }
}

void Md5Finish(Md5Context& context, uint8_t digest[16])
{
    // The bit count before padding, little-endian.
    const uint64_t bits = ((static_cast<uint64_t>(context.countHigh) << 32) | context.countLow) << 3;
    // The 64-bit bit count split into its low and high words, low word first.
    uint8_t trailer[8];
    storeLittleEndian(static_cast<uint32_t>(bits), trailer);
    storeLittleEndian(static_cast<uint32_t>(bits >> 32), trailer + 4);

    // 0x80, zeros up to 56 bytes into a block, then the count: one or two
    // blocks in the buffer.
    const uint32_t fill = context.fill;
    // 56 is the largest fill that leaves room for the 0x80 byte and the 8-byte count in one block.
    // Example: fill 55 gives 64 and a memset of 64 - 8 - 55 - 1 = 0 bytes; fill 56 gives 128 and a
    // memset of 63 bytes.
    const uint32_t total = fill < 56 ? 64 : 128;
    context.buffer[fill] = 0x80;
    std::memset(context.buffer + fill + 1, 0, total - 8 - fill - 1);
    std::memcpy(context.buffer + total - 8, trailer, 8);
    // One or two blocks straight from the buffer, which is why the buffer is 128 bytes long.
    transform(context, context.buffer, total / kBlockSize);

    storeLittleEndian(context.a, digest);
    storeLittleEndian(context.b, digest + 4);
    storeLittleEndian(context.c, digest + 8);
    storeLittleEndian(context.d, digest + 12);
    // Only fill is reset; the counts and a, b, c and d keep their final values, so a new digest
    // needs a new Md5Context.
    context.fill = 0;
}

void Md5Buffer(const void* bytes, size_t length, uint8_t digest[16])
{
    // A default-constructed context starts from the initial values declared with its fields, so no
    // setup call is needed.
    Md5Context context;
    Md5Update(bytes, length, context);
    Md5Finish(context, digest);
}

const char* Md5Hex(const char* text)
{
    // One buffer per thread: the client load hashes on a worker.
    thread_local char s_text[33];
    // Cleared first so that null and empty text return an empty string instead of this thread's
    // previous digest.
    s_text[0] = '\0';
    if (!text || !*text)
        return s_text;
    uint8_t digest[16];
    Md5Buffer(text, std::strlen(text), digest);
    toHex(digest, s_text);
    // toHex writes no terminator, so it is placed here after the 32 digits.
    s_text[32] = '\0';
    return s_text;
}

std::string Md5HexString(const void* bytes, size_t length)
{
    uint8_t digest[16];
    Md5Buffer(bytes, length, digest);
    // Sized to 32 up front so toHex can write through data(); the string keeps its own terminator.
    std::string text(32, '0');
    toHex(digest, text.data());
    return text;
}
