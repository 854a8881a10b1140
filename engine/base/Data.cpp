/*
 * Owns one malloc'ed byte buffer. Copying duplicates the bytes, moving hands the pointer over and
 * leaves the source empty, and the destructor frees it. A failed or empty copy leaves the pointer
 * null with size 0.
 */
#include "engine/base/Data.h"

#include <cstdlib>
#include <cstring>

namespace engine {

const Data Data::Null;

Data::Data() = default;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept
    : _bytes(other._bytes)
    , _size(other._size)
{
    // Emptied so that the moved-from object's destructor frees nothing.
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other)
        copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    // Handing back the buffer already held keeps it alive and only updates the size.
    if (bytes != _bytes)
        std::free(_bytes);
    _bytes = bytes;
    _size = size;
}

void Data::copy(const unsigned char* bytes, ssize_t size)
{
    // Allocated before the old buffer goes, so copying from our own bytes works.
    unsigned char* fresh = nullptr;
    if (bytes && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh)
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    std::free(_bytes);
    _bytes = fresh;
    // After a failed malloc the size drops to 0, so the size never counts bytes that are not
    // there.
    _size = fresh ? size : 0;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace engine
