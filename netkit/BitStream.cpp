#include "netkit/BitStream.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>

namespace netkit {

namespace {

// Offsets are 32-bit bit counts; nothing near this size is ever sent.
constexpr uint64_t kMaxBits = 0xFFFFFFF8u;
// A first write reserves this much, so that a typical message grows once.
constexpr size_t kFirstReserve = 64;

uint32_t lowMask(unsigned count)
{
    return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
}

} // namespace

BitStream::BitStream(const uint8_t* data, uint32_t lengthInBytes)
{
    if (!data || lengthInBytes == 0)
        return;
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(lengthInBytes, kMaxBits / 8));
    _data.assign(data, data + bytes);
    _bitsUsed = bytes * 8;
}

void BitStream::Reset()
{
    _data.clear();
    _bitsUsed = 0;
    _readOffset = 0;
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
    const size_t bytes = static_cast<size_t>((bits + 7) / 8);
    if (bytes > _data.size()) {
        if (_data.capacity() == 0)
            _data.reserve(std::max(kFirstReserve, bytes));
        _data.resize(bytes, 0);
    }
    return true;
}

void BitStream::WriteUnsigned(uint32_t value, unsigned count)
{
    if (count == 0 || !Grow(count))
        return;
    uint32_t position = _bitsUsed;
    unsigned left = count;
    while (left > 0) {
        const unsigned freeBits = 8 - (position & 7);
        const unsigned take = std::min(freeBits, left);
        const uint32_t chunk = (value >> (left - take)) & lowMask(take);
        // The bits past the write offset are zero, so or-ing places the chunk.
        _data[position >> 3] |= static_cast<uint8_t>(chunk << (freeBits - take));
        position += take;
        left -= take;
    }
    _bitsUsed = position;
}

bool BitStream::ReadUnsigned(uint32_t& value, unsigned count)
{
    if (!Fits(count))
        return false;
    uint32_t position = _readOffset;
    uint32_t result = 0;
    unsigned left = count;
    while (left > 0) {
        const unsigned availableBits = 8 - (position & 7);
        const unsigned take = std::min(availableBits, left);
        const uint32_t chunk = (static_cast<uint32_t>(_data[position >> 3]) >> (availableBits - take)) & lowMask(take);
        result = (take >= 32 ? 0 : result << take) | chunk;
        position += take;
        left -= take;
    }
    _readOffset = position;
    value = result;
    return true;
}

void BitStream::Write(const char* input, uint32_t numberOfBytes)
{
    if (!input || numberOfBytes == 0)
        return;
    if ((_bitsUsed & 7) == 0) {
        if (!Grow(static_cast<uint64_t>(numberOfBytes) * 8))
            return;
        std::memcpy(_data.data() + _bitsUsed / 8, input, numberOfBytes);
        _bitsUsed += numberOfBytes * 8;
        return;
    }
    if (!Grow(static_cast<uint64_t>(numberOfBytes) * 8))
        return;
    for (uint32_t i = 0; i < numberOfBytes; ++i)
        WriteUnsigned(static_cast<uint8_t>(input[i]), 8);
}

bool BitStream::Read(char* output, uint32_t numberOfBytes)
{
    if (numberOfBytes == 0)
        return true;
    if (!output || !Fits(static_cast<uint64_t>(numberOfBytes) * 8))
        return false;
    if ((_readOffset & 7) == 0) {
        std::memcpy(output, _data.data() + _readOffset / 8, numberOfBytes);
        _readOffset += numberOfBytes * 8;
        return true;
    }
    for (uint32_t i = 0; i < numberOfBytes; ++i) {
        uint32_t byte = 0;
        ReadUnsigned(byte, 8);
        output[i] = static_cast<char>(byte);
    }
    return true;
}

void BitStream::WriteBits(const uint8_t* input, uint32_t numberOfBits, bool rightAlignedBits)
{
    if (!input || numberOfBits == 0 || !Grow(numberOfBits))
        return;
    const uint32_t wholeBytes = numberOfBits / 8;
    Write(reinterpret_cast<const char*>(input), wholeBytes);
    const unsigned rest = numberOfBits % 8;
    if (rest == 0)
        return;
    const uint8_t last = input[wholeBytes];
    WriteUnsigned(rightAlignedBits ? last : last >> (8 - rest), rest);
}

bool BitStream::ReadBits(uint8_t* output, uint32_t numberOfBits, bool alignBitsToRight)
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

template <unsigned Width>
void BitStream::WriteCompressedBytes(uint32_t value)
{
    // Byte k counts from the highest (k = 0) to the lowest (k = Width - 1).
    for (unsigned k = Width - 1; k >= 1; --k) {
        const unsigned shift = 8 * (Width - 1 - k);
        if (((value >> shift) & 0xFF) == 0) {
            WriteUnsigned(1, 1);
            continue;
        }
        WriteUnsigned(0, 1);
        WriteUnsigned(value >> shift, 8 * (k + 1));
        return;
    }
    const uint32_t highest = (value >> (8 * (Width - 1))) & 0xFF;
    if (highest < 16) {
        WriteUnsigned(1, 1);
        WriteUnsigned(highest, 4);
    } else {
        WriteUnsigned(0, 1);
        WriteUnsigned(highest, 8);
    }
}

template <unsigned Width>
bool BitStream::ReadCompressedBytes(uint32_t& value)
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
            value = high << (8 * (Width - 1 - k));
            return true;
        }
    }
    uint32_t highest = 0;
    if (fits && ReadUnsigned(flag, 1) && ReadUnsigned(highest, flag == 1 ? 4 : 8)) {
        value = highest << (8 * (Width - 1));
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
    uint32_t wide = 0;
    if (!ReadCompressedBytes<1>(wide))
        return false;
    value = static_cast<uint8_t>(wide);
    return true;
}

bool BitStream::ReadCompressed(uint16_t& value)
{
    uint32_t wide = 0;
    if (!ReadCompressedBytes<2>(wide))
        return false;
    value = static_cast<uint16_t>(wide);
    return true;
}

bool BitStream::ReadCompressed(uint32_t& value)
{
    return ReadCompressedBytes<4>(value);
}

void BitStream::AlignWriteToByteBoundary()
{
    const unsigned pad = (8 - (_bitsUsed & 7)) & 7;
    if (pad != 0 && Grow(pad))
        _bitsUsed += pad;
}

void BitStream::AlignReadToByteBoundary()
{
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
    if (aligned + static_cast<uint64_t>(numberOfBytes) * 8 > _bitsUsed)
        return false;
    if (numberOfBytes > 0 && !output)
        return false;
    _readOffset = static_cast<uint32_t>(aligned);
    return Read(reinterpret_cast<char*>(output), numberOfBytes);
}

} // namespace netkit
