/*
 * Implements the growth and copying of a list whose first matrix is stored inline. Every heap move
 * copies the live matrices into a new block and points _data at it, while release returns the list
 * to the inline slot. A moved-from list always ends empty and back on its inline storage.
 */
#include "game/render3d/TransformList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

TransformList::TransformList(const TransformList& other)
{
    // The new list starts inline; appendMany moves it to the heap when more than one matrix comes.
    appendMany(other._data, other._size);
}

TransformList::TransformList(TransformList&& other) noexcept
{
    *this = std::move(other);
}

TransformList& TransformList::operator=(const TransformList& other)
{
    if (this != &other) {
        // Any heap block is kept and reused for the copy.
        _size = 0;
        appendMany(other._data, other._size);
    }
    return *this;
}

TransformList& TransformList::operator=(TransformList&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    if (!other._heap) {
        // After release, _data is this list's inline slot, so one matrix is copied into it.
        std::copy(other._data, other._data + other._size, _data);
        _size = other._size;
    } else {
        // The heap block changes hands; the other list is left empty.
        _heap = std::move(other._heap);
        _data = _heap.get();
        _size = other._size;
        _capacity = other._capacity;
        other._data = &other._inline;
        other._capacity = kInline;
    }
    other._size = 0;
    return *this;
}

TransformList::~TransformList() = default;

const Matrix4x4& TransformList::at(size_t i) const
{
    if (i >= _size)
        throw std::out_of_range("TransformList::at");
    return _data[i];
}

void TransformList::reserve(size_t count)
{
    if (count <= _capacity)
        return;
    // Capacity at least doubles. For example, capacity 1 asked for 2 becomes 2, then 4 when a
    // third matrix is pushed.
    const size_t capacity = std::max(count, _capacity * 2);
    // Every matrix past the size is written before it is read.
    std::unique_ptr<Matrix4x4[]> heap = std::make_unique_for_overwrite<Matrix4x4[]>(capacity);
    std::copy(_data, _data + _size, heap.get());
    _heap = std::move(heap);
    _data = _heap.get();
    _capacity = capacity;
}

void TransformList::appendMany(const Matrix4x4* first, size_t count)
{
    if (count == 0)
        return;
    reserve(_size + count);
    std::copy(first, first + count, _data + _size);
    _size += count;
}

void TransformList::assign(size_t count, const Matrix4x4& value)
{
    // The value may be one of the list's own matrices.
    const Matrix4x4 copy = value;
    // With the size at zero first, reserve copies none of the old matrices.
    _size = 0;
    reserve(count);
    std::fill(_data, _data + count, copy);
    _size = count;
}

void TransformList::resize(size_t count)
{
    reserve(count);
    if (count > _size)
        std::fill(_data + _size, _data + count, Matrix4x4{});
    // Shrinking keeps the capacity, as clear does.
    _size = count;
}

void TransformList::release()
{
    _heap.reset();
    _data = &_inline;
    _size = 0;
    _capacity = kInline;
}
