/*
 * Owns a malloc'd copy of a data file's bytes and moves a cursor through them. Load resolves the
 * name, reads the file through the engine's file utilities and passes the bytes to Assign, which
 * copies them. Free releases the bytes; the destructor calls it, and Assign calls it once the new
 * copy exists. Assign does not reset the cursor.
 */
#include "game/render3d/FileBuffer.h"

#include "game/base/ResourcePaths.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <cstdlib>
#include <limits>

FileBuffer::~FileBuffer()
{
    Free();
}

bool FileBuffer::Load(const std::string& name)
{
    const std::string path = GetFullPath(name);
    if (path.empty())
        return false;
    engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (!data.getBytes() || data.getSize() <= 0)
        return false;
    return Assign(data.getBytes(), static_cast<size_t>(data.getSize()));
}

bool FileBuffer::Assign(const void* bytes, size_t size)
{
    // Offsets are 32-bit: a file that does not fit them is not a game file.
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max()) {
        if (size > std::numeric_limits<uint32_t>::max())
            engine::log("FileBuffer: %zu bytes is too large a data file", size);
        return false;
    }
    // The copy is made before Free runs, so a failed allocation or a rejected input leaves the
    // previous bytes in place.
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    if (!copy)
        return false;
    std::memcpy(copy, bytes, size);
    Free();
    _data = copy;
    _size = static_cast<uint32_t>(size);
    return true;
}

void FileBuffer::Free()
{
    std::free(_data);
    _data = nullptr;
    _size = 0;
}

void FileBuffer::Skip(uint32_t n)
{
    if (!_data || _size == 0)
        return;
    const uint64_t next = static_cast<uint64_t>(_cursor) + n;
    // The sum is taken in 64 bits so that an n near the 32-bit limit cannot wrap around. With a
    // size of 100, a cursor of 90 and an n of 20, the cursor stops at 99.
    _cursor = next >= _size ? _size - 1 : static_cast<uint32_t>(next);
}

bool FileBuffer::ReadString(std::string& text)
{
    text.clear();
    int32_t length = 0;
    const uint32_t start = _cursor;
    if (!Read(length))
        return false;
    if (length == 0)
        return true;
    if (length < 0 || static_cast<uint32_t>(length) > GetRemaining()) {
        // Going back to start also undoes the length read, so the cursor sits before the int32
        // again.
        _cursor = start;
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(_data + _cursor);
    // The text stops at the first zero byte within length, but the cursor still moves over all
    // length bytes. A length of 8 over the bytes a, b, 0 and five more gives "ab" and moves the
    // cursor 8.
    text.assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
    _cursor += static_cast<uint32_t>(length);
    return true;
}
