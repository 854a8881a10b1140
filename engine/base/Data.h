#pragma once

#include <sys/types.h>

namespace engine {

// An owned byte buffer allocated with malloc and released with free.
class Data {
public:
    // A process-wide empty buffer that readers return on failure.
    static const Data Null;

    Data();
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Takes over a malloc'ed buffer without copying; the buffer held before
    // is freed.
    void fastSet(unsigned char* bytes, ssize_t size);
    // Replaces the content with a copy of the bytes (none when size <= 0).
    void copy(const unsigned char* bytes, ssize_t size);
    void clear();

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace engine
