#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace netkit {

// Fixed-width values the stream writes whole: one bit for bool, the bytes
// high first for the rest.
template <typename T>
concept WireScalar = std::same_as<T, bool> || std::same_as<T, char> || std::same_as<T, int8_t>
                     || std::same_as<T, uint8_t> || std::same_as<T, int16_t> || std::same_as<T, uint16_t>
                     || std::same_as<T, int32_t> || std::same_as<T, uint32_t> || std::same_as<T, float>;

// A message as a run of bits. Bit i of the stream is bit 7 - i % 8 of byte
// i / 8, so the first bit written is the high bit of the first byte.
//
// Writes append at the write offset; reads take from the read offset. A read
// that does not fit in the bits that remain returns false and changes neither
// its target nor the read offset.
class BitStream {
public:
    BitStream();
    // A copy of a received message: it holds lengthInBytes * 8 bits.
    BitStream(const uint8_t* data, uint32_t lengthInBytes);
    BitStream(const BitStream& other);
    BitStream& operator=(const BitStream& other);
    ~BitStream();

    // Empties the stream: nothing written, nothing read.
    void Reset();
    // The stream as a copy of a received message would be, reusing its
    // memory: Reset and WriteAlignedBytes in one copy.
    void Assign(const uint8_t* data, uint32_t lengthInBytes)
    {
        const uint32_t previousBytes = GetNumberOfBytesUsed();
        const uint32_t bytes = data ? lengthInBytes : 0;
        if (bytes > _capacity - kSlack) {
            Reset();
            WriteAlignedBytes(data, lengthInBytes);
            return;
        }
        if (bytes > 0)
            std::memcpy(_buffer, data, bytes);
        // Bytes past the write offset stay zero.
        if (previousBytes > bytes)
            std::memset(_buffer + bytes, 0, previousBytes - bytes);
        _bitsUsed = bytes * 8;
        _readOffset = 0;
    }
    void ResetReadPointer() { _readOffset = 0; }

    // bool: one bit. 8-, 16- and 32-bit integers and float: their bytes high
    // first (network order) at the current bit, not aligned.
    template <WireScalar T>
    void Write(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            WriteUnsigned(value ? 1u : 0u, 1);
        } else if constexpr (std::is_same_v<T, float>) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            WriteUnsigned(bits, 32);
        } else {
            WriteUnsigned(static_cast<uint32_t>(static_cast<std::make_unsigned_t<T>>(value)), 8 * sizeof(T));
        }
    }

    template <WireScalar T>
    bool Read(T& value)
    {
        uint32_t bits = 0;
        if (!ReadUnsigned(bits, std::is_same_v<T, bool> ? 1 : 8 * sizeof(T)))
            return false;
        if constexpr (std::is_same_v<T, bool>)
            value = bits != 0;
        else if constexpr (std::is_same_v<T, float>)
            std::memcpy(&value, &bits, sizeof value);
        else
            value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
        return true;
    }

    // The bytes as they stand, at the current bit, not aligned.
    void Write(const char* input, uint32_t numberOfBytes);
    bool Read(char* output, uint32_t numberOfBytes);

    // Right-aligned: the last (numberOfBits % 8) bits come from the low bits
    // of the last byte, high first; otherwise from its high bits. Whole bytes
    // before it go as they stand.
    void WriteBits(const uint8_t* input, uint32_t numberOfBits, bool rightAlignedBits = true);
    // The last partial byte is filled from its low bits when right-aligned
    // (the rest of the byte 0), from its high bits otherwise.
    bool ReadBits(uint8_t* output, uint32_t numberOfBits, bool alignBitsToRight = true)
    {
        // An id or a small field, read for every message: one load.
        if (numberOfBits - 1 < 8 && output) {
            uint32_t bits = 0;
            if (!ReadUnsigned(bits, numberOfBits))
                return false;
            *output = static_cast<uint8_t>(alignBitsToRight ? bits : bits << (8 - numberOfBits));
            return true;
        }
        return ReadManyBits(output, numberOfBits, alignBitsToRight);
    }

    // Saves bits when the low bytes are zero: for each byte from the lowest
    // up to the second highest, one bit 1 while it is zero; at the first that
    // is not, a bit 0 and the bytes from the highest down to it. When only
    // the highest byte is left: bit 1 and its low nibble when it is below 16,
    // else bit 0 and the byte. Unsigned values only.
    void WriteCompressed(uint8_t value);
    void WriteCompressed(uint16_t value);
    void WriteCompressed(uint32_t value);
    template <typename T>
    void WriteCompressed(T) = delete;
    bool ReadCompressed(uint8_t& value);
    bool ReadCompressed(uint16_t& value);
    bool ReadCompressed(uint32_t& value)
    {
        // The longest code (a zero flag and four bytes) lies in the word at
        // the byte of its first bit; one that does not fit is left to the
        // general read.
        if (_readOffset >= _bitsUsed)
            return false;
        const uint64_t word = Load(_buffer + (_readOffset >> 3)) << (_readOffset & 7);
        // Leading one flags, up to three: the low bytes that are zero.
        const unsigned zeroBytes = std::min(3, std::countl_one(word));
        unsigned length = 0;
        uint32_t result = 0;
        if (zeroBytes < 3) {
            const unsigned bytes = 4 - zeroBytes;
            length = zeroBytes + 1 + 8 * bytes;
            result = static_cast<uint32_t>(word << (zeroBytes + 1) >> (64 - 8 * bytes)) << (8 * zeroBytes);
        } else {
            // Only the highest byte: a nibble after a one flag, else a byte.
            const bool nibble = (word >> 60 & 1) != 0;
            const unsigned width = nibble ? 4 : 8;
            length = 4 + width;
            result = static_cast<uint32_t>(word << 4 >> (64 - width)) << 24;
        }
        if (length > _bitsUsed - _readOffset)
            return false;
        value = result;
        _readOffset += length;
        return true;
    }
    template <typename T>
    bool ReadCompressed(T&) = delete;

    // Pads to the next byte boundary first, then the bytes as they stand.
    void WriteAlignedBytes(const uint8_t* input, uint32_t numberOfBytes);
    bool ReadAlignedBytes(uint8_t* output, uint32_t numberOfBytes);
    void AlignWriteToByteBoundary();
    void AlignReadToByteBoundary();

    uint32_t GetNumberOfBitsUsed() const { return _bitsUsed; }
    uint32_t GetWriteOffset() const { return _bitsUsed; }
    uint32_t GetNumberOfBytesUsed() const { return (_bitsUsed + 7) / 8; }
    uint32_t GetReadOffset() const { return _readOffset; }
    void SetReadOffset(uint32_t offset) { _readOffset = offset; }
    uint32_t GetNumberOfUnreadBits() const { return _bitsUsed > _readOffset ? _bitsUsed - _readOffset : 0; }

    // The written bytes; the last one is padded with zero bits.
    const uint8_t* GetData() const { return _buffer; }

private:
    // A message of the game fits without a heap block.
    static constexpr uint32_t kInlineBytes = 64;
    // Bytes kept past the last used one, so that every bit access is one
    // 8-byte load (and store) at the byte of its first bit.
    static constexpr uint32_t kSlack = 8;

    static uint64_t Load(const uint8_t* p)
    {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }
    static void Store(uint8_t* p, uint64_t word)
    {
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        std::memcpy(p, &word, sizeof word);
    }

    // The count low bits of value (1 <= count <= 57), high first.
    void WriteUnsigned(uint64_t value, unsigned count)
    {
        if (!Reserve(count))
            return;
        uint8_t* p = _buffer + (_bitsUsed >> 3);
        const unsigned shift = 64 - (_bitsUsed & 7) - count;
        // The bits past the write offset are zero, so or-ing places the value.
        Store(p, Load(p) | (value & (~0ull >> (64 - count))) << shift);
        _bitsUsed += count;
    }
    bool ReadUnsigned(uint32_t& value, unsigned count)
    {
        if (count == 0 || !Fits(count))
            return count == 0;
        const uint64_t word = Load(_buffer + (_readOffset >> 3)) << (_readOffset & 7);
        value = static_cast<uint32_t>(word >> (64 - count));
        _readOffset += count;
        return true;
    }
    bool Fits(uint64_t bits) const { return bits <= GetNumberOfUnreadBits(); }
    // Makes room for count more bits; false when the stream would pass its
    // size limit (the write is then dropped).
    bool Reserve(uint64_t count)
    {
        return (static_cast<uint64_t>(_bitsUsed) + count + 7) / 8 + kSlack <= _capacity || Grow(count);
    }
    bool Grow(uint64_t count);
    void Allocate(uint32_t capacity);

    bool ReadManyBits(uint8_t* output, uint32_t numberOfBits, bool alignBitsToRight);

    template <unsigned Width>
    void WriteCompressedBytes(uint32_t value);
    template <unsigned Width, typename T>
    bool ReadCompressedBytes(T& value);

    // _inline or _heap; bytes past the write offset are always zero.
    uint8_t* _buffer;
    uint32_t _capacity;
    uint32_t _bitsUsed = 0;
    uint32_t _readOffset = 0;
    std::unique_ptr<uint8_t[]> _heap;
    uint8_t _inline[kInlineBytes];
};

} // namespace netkit
