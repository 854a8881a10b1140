/*
 * Implements BitStream's construction, copying, growth, byte and multi-bit transfers, compressed
 * integer codes and alignment. Bytes stay in the inline array until more room is needed, then move
 * to a zeroed heap block kept kSlack bytes larger than the data, so the header's 8-byte loads and
 * stores never pass its end. Aligned transfers are plain copies; unaligned ones go through
 * WriteUnsigned and ReadUnsigned.
 */
#include "netkit/BitStream.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>

namespace netkit {

namespace {

// Offsets are 32-bit bit counts; nothing near this size is ever sent.
constexpr uint64_t kMaxBits = 0xFFFFFFF8u - 8 * 64;

} // namespace

BitStream::BitStream()
    : _buffer(_inline)
    , _capacity(kInlineBytes)
{
    // WriteUnsigned ors bits into place and relies on everything past the write offset being zero,
    // so the inline array starts zeroed.
    std::memset(_inline, 0, sizeof _inline);
}

BitStream::BitStream(const uint8_t* data, uint32_t lengthInBytes)
    : BitStream()
{
    if (!data || lengthInBytes == 0)
        return;
    const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(lengthInBytes, kMaxBits / 8));
    if (bytes + kSlack > _capacity)
        Allocate(bytes + kSlack);
    std::memcpy(_buffer, data, bytes);
    _bitsUsed = bytes * 8;
}

BitStream::BitStream(const BitStream& other)
    : BitStream()
{
    *this = other;
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this == &other)
        return *this;
    // Reset zeroes the old bytes first, so a shorter copy leaves no stale bits past its end.
    Reset();
    const uint32_t bytes = other.GetNumberOfBytesUsed();
    if (bytes + kSlack > _capacity)
        Allocate(bytes + kSlack);
    std::memcpy(_buffer, other._buffer, bytes);
    _bitsUsed = other._bitsUsed;
    _readOffset = other._readOffset;
    return *this;
}

BitStream::~BitStream() = default;

void BitStream::Reset()
{
    std::memset(_buffer, 0, GetNumberOfBytesUsed());
    _bitsUsed = 0;
    _readOffset = 0;
}

void BitStream::Allocate(uint32_t capacity)
{
    auto heap = std::make_unique<uint8_t[]>(capacity);
    // The copy reads _buffer before _heap is replaced, since _buffer may point into the old heap
    // block; the new block's other bytes are value-initialised to zero.
    std::memcpy(heap.get(), _buffer, GetNumberOfBytesUsed());
    _heap = std::move(heap);
    _buffer = _heap.get();
    _capacity = capacity;
}

bool BitStream::Grow(uint64_t count)
{
    const uint64_t bits = static_cast<uint64_t>(_bitsUsed) + count;
    if (bits > kMaxBits) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            engine::log("BitStream: a write past %llu bits is dropped", static_cast<unsigned long long>(kMaxBits));
        return false;
    }
    const uint64_t needed = (bits + 7) / 8 + kSlack;
    // Takes double the capacity, capped at kMaxBits / 8 bytes, or exactly what is needed if that
    // is more: with capacity 64, 500 bits used and 100 more, 83 bytes are needed and 128 are
    // allocated.
    Allocate(static_cast<uint32_t>(std::max<uint64_t>(needed, std::min<uint64_t>(2ull * _capacity, kMaxBits / 8))));
    return true;
}

void BitStream::Write(const char* input, uint32_t numberOfBytes)
{
    // Reserving all bits up front means a dropped write adds nothing at all.
    if (!input || numberOfBytes == 0 || !Reserve(static_cast<uint64_t>(numberOfBytes) * 8))
        return;
    if ((_bitsUsed & 7) == 0) {
        std::memcpy(_buffer + _bitsUsed / 8, input, numberOfBytes);
        _bitsUsed += numberOfBytes * 8;
        return;
    }
    uint32_t i = 0;
    for (; i + 4 <= numberOfBytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, input + i, sizeof word);
        // Swapping on little-endian hosts puts input[i] in the high byte, which WriteUnsigned
        // sends first, so the bytes keep their order.
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap32(word);
        WriteUnsigned(word, 32);
    }
    for (; i < numberOfBytes; ++i)
        WriteUnsigned(static_cast<uint8_t>(input[i]), 8);
}

bool BitStream::Read(char* output, uint32_t numberOfBytes)
{
    if (numberOfBytes == 0)
        return true;
    // Fits is checked before anything is read, so the word and byte reads below cannot fail and a
    // failed call changes neither output nor the offset.
    if (!output || !Fits(static_cast<uint64_t>(numberOfBytes) * 8))
        return false;
    if ((_readOffset & 7) == 0) {
        std::memcpy(output, _buffer + _readOffset / 8, numberOfBytes);
        _readOffset += numberOfBytes * 8;
        return true;
    }
    uint32_t i = 0;
    for (; i + 4 <= numberOfBytes; i += 4) {
        uint32_t word = 0;
        ReadUnsigned(word, 32);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap32(word);
        std::memcpy(output + i, &word, sizeof word);
    }
    for (; i < numberOfBytes; ++i) {
        uint32_t byte = 0;
        ReadUnsigned(byte, 8);
        output[i] = static_cast<char>(byte);
    }
    return true;
}

void BitStream::WriteBits(const uint8_t* input, uint32_t numberOfBits, bool rightAlignedBits)
{
    if (!input || numberOfBits == 0 || !Reserve(numberOfBits))
        return;
    const uint32_t wholeBytes = numberOfBits / 8;
    Write(reinterpret_cast<const char*>(input), wholeBytes);
    const unsigned rest = numberOfBits % 8;
    if (rest == 0)
        return;
    const uint8_t last = input[wholeBytes];
    // Without right alignment the high bits are shifted down: with 3 bits left, 0b10100000 becomes
    // 0b101.
    WriteUnsigned(rightAlignedBits ? last : last >> (8 - rest), rest);
}

bool BitStream::ReadManyBits(uint8_t* output, uint32_t numberOfBits, bool alignBitsToRight)
{
    if (numberOfBits == 0)
        return true;
    if (!output || !Fits(numberOfBits))
        return false;
    const uint32_t wholeBytes = numberOfBits / 8;
    Read(reinterpret_cast<char*>(output), wholeBytes);
    const unsigned rest = numberOfBits % 8;
    if (rest == 0)
        return true;
    uint32_t bits = 0;
    ReadUnsigned(bits, rest);
    output[wholeBytes] = static_cast<uint8_t>(alignBitsToRight ? bits : bits << (8 - rest));
    return true;
}

// Worked for Width 4 and 0x00001200: the lowest byte is zero, giving flag 1; the next is 0x12,
// giving flag 0 and the three upper bytes 0x000012, 26 bits in all.
template <unsigned Width>
void BitStream::WriteCompressedBytes(uint32_t value)
{
    // Byte k counts from the highest (k = 0) to the lowest (k = Width - 1).
    // The whole code (at most 33 bits) goes in one write.
    uint64_t code = 0;
    unsigned length = 0;
    // k runs from the lowest byte upward and, being unsigned, stops at 1; for Width 1 the loop is
    // skipped and only the highest-byte case remains.
    for (unsigned k = Width - 1; k >= 1; --k) {
        const unsigned shift = 8 * (Width - 1 - k);
        if (((value >> shift) & 0xFF) != 0) {
            // Bit 0, then the bytes from the highest down to this one.
            WriteUnsigned(code << (1 + 8 * (k + 1)) | (value >> shift), length + 1 + 8 * (k + 1));
            return;
        }
        code = code << 1 | 1;
        ++length;
    }
    const uint32_t highest = (value >> (8 * (Width - 1))) & 0xFF;
    // For Width 1 the value 5 takes 5 bits (1, then 0101) and 200 takes 9 (0, then the byte).
    if (highest < 16)
        WriteUnsigned((code << 1 | 1) << 4 | highest, length + 5);
    else
        WriteUnsigned(code << 9 | highest, length + 9);
}

template <unsigned Width, typename T>
bool BitStream::ReadCompressedBytes(T& value)
{
    const uint32_t start = _readOffset;
    uint32_t flag = 0;
    bool fits = true;
    for (unsigned k = Width - 1; k >= 1 && fits; --k) {
        fits = ReadUnsigned(flag, 1);
        if (!fits || flag == 1)
            continue;
        uint32_t high = 0;
        fits = ReadUnsigned(high, 8 * (k + 1));
        if (fits) {
            value = static_cast<T>(high << (8 * (Width - 1 - k)));
            return true;
        }
    }
    uint32_t highest = 0;
    if (fits && ReadUnsigned(flag, 1) && ReadUnsigned(highest, flag == 1 ? 4 : 8)) {
        value = static_cast<T>(highest << (8 * (Width - 1)));
        return true;
    }
    _readOffset = start;
    return false;
}

void BitStream::WriteCompressed(uint8_t value)
{
    WriteCompressedBytes<1>(value);
}

void BitStream::WriteCompressed(uint16_t value)
{
    WriteCompressedBytes<2>(value);
}

void BitStream::WriteCompressed(uint32_t value)
{
    WriteCompressedBytes<4>(value);
}

bool BitStream::ReadCompressed(uint8_t& value)
{
    return ReadCompressedBytes<1>(value);
}

bool BitStream::ReadCompressed(uint16_t& value)
{
    return ReadCompressedBytes<2>(value);
}

void BitStream::AlignWriteToByteBoundary()
{
    // Bits to the next boundary: 13 bits used gives 3, 16 gives 0. The padding is already zero, so
    // only the offset moves.
    const unsigned pad = (8 - (_bitsUsed & 7)) & 7;
    if (pad != 0 && Reserve(pad))
        _bitsUsed += pad;
}

void BitStream::AlignReadToByteBoundary()
{
    // Rounds up to a multiple of 8 without checking the written length; a later read then finds no
    // unread bits.
    _readOffset = static_cast<uint32_t>(std::min<uint64_t>((static_cast<uint64_t>(_readOffset) + 7) & ~7ull, kMaxBits));
}

void BitStream::WriteAlignedBytes(const uint8_t* input, uint32_t numberOfBytes)
{
    AlignWriteToByteBoundary();
    Write(reinterpret_cast<const char*>(input), numberOfBytes);
}

bool BitStream::ReadAlignedBytes(uint8_t* output, uint32_t numberOfBytes)
{
    const uint64_t aligned = (static_cast<uint64_t>(_readOffset) + 7) & ~7ull;
    // Checks room at the aligned offset before moving to it, so a failed call leaves the read
    // offset where it was.
    if (aligned + static_cast<uint64_t>(numberOfBytes) * 8 > _bitsUsed)
        return false;
    if (numberOfBytes > 0 && !output)
        return false;
    _readOffset = static_cast<uint32_t>(aligned);
    return Read(reinterpret_cast<char*>(output), numberOfBytes);
}

} // namespace netkit
