#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// A whole binary data file in memory with a cursor. Every read happens only
// when it fits in the bytes that remain; otherwise the destination keeps its
// value and the cursor stays, so a truncated file yields defaults instead of
// reading past the end. Values are little-endian, read as stored.
class FileBuffer {
public:
    FileBuffer() = default;
    ~FileBuffer();

    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Reads the file found for the name whole and owns its bytes; the cursor
    // is left where it was. False when the file is missing or empty, or 4 GiB
    // or larger.
    bool Load(const std::string& name);
    // Takes a copy of bytes already in memory (generated data, downloads).
    bool Assign(const void* bytes, size_t size);
    void Free();

    // Inline: a file of records is read a few bytes at a time.
    bool ReadBytes(void* destination, uint32_t n)
    {
        if (!_data || _size == 0 || n == 0)
            return false;
        if (static_cast<uint64_t>(_cursor) + n > _size)
            return false;
        std::memcpy(destination, _data + _cursor, n);
        _cursor += n;
        return true;
    }

    template <typename T>
    bool Read(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "FileBuffer reads plain fields only");
        return ReadBytes(&value, static_cast<uint32_t>(sizeof(T)));
    }

    // Moves the cursor on; it stops on the last byte.
    void Skip(uint32_t n);

    // An int32 length and that many bytes; the text ends at the first zero
    // byte among them. A length that is negative or larger than the bytes
    // that remain gives the empty text and leaves the cursor.
    bool ReadString(std::string& text);

    uint32_t GetCursor() const { return _cursor; }
    void SetCursor(uint32_t cursor) { _cursor = cursor; }
    uint32_t GetSize() const { return _size; }
    uint32_t GetRemaining() const { return _cursor < _size ? _size - _cursor : 0; }
    const uint8_t* GetData() const { return _data; }

private:
    uint8_t* _data = nullptr;
    uint32_t _size = 0;
    uint32_t _cursor = 0;
};
