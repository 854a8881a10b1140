#pragma once

#include "game/render3d/ToolkitMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The matrices of a model instance, used as a vector of them. Most instances
// draw once, so the first matrix lives inside the list itself, and so inside
// the object that owns the instance: rebuilding it every frame writes to
// memory the object's own work has just touched rather than to a heap block
// of its own. A second matrix moves the list to the heap; emptying it keeps
// that memory, as a vector's clear does.
class TransformList {
public:
    using value_type = Matrix4x4;
    using iterator = Matrix4x4*;
    using const_iterator = const Matrix4x4*;

    TransformList() = default;
    TransformList(const TransformList& other);
    TransformList(TransformList&& other) noexcept;
    TransformList& operator=(const TransformList& other);
    TransformList& operator=(TransformList&& other) noexcept;
    ~TransformList();

    bool empty() const { return _size == 0; }
    size_t size() const { return _size; }
    size_t capacity() const { return _capacity; }

    Matrix4x4* data() { return _data; }
    const Matrix4x4* data() const { return _data; }
    Matrix4x4& operator[](size_t i) { return _data[i]; }
    const Matrix4x4& operator[](size_t i) const { return _data[i]; }
    // As a vector's: std::out_of_range past the end.
    const Matrix4x4& at(size_t i) const;
    Matrix4x4& front() { return _data[0]; }
    const Matrix4x4& front() const { return _data[0]; }
    Matrix4x4& back() { return _data[_size - 1]; }
    const Matrix4x4& back() const { return _data[_size - 1]; }

    iterator begin() { return _data; }
    iterator end() { return _data + _size; }
    const_iterator begin() const { return _data; }
    const_iterator end() const { return _data + _size; }

    void clear() { _size = 0; }
    void reserve(size_t count);
    void push_back(const Matrix4x4& value)
    {
        if (_size == _capacity) {
            // The value may be one of the list's own matrices.
            const Matrix4x4 copy = value;
            reserve(_size * 2);
            _data[_size++] = copy;
            return;
        }
        _data[_size++] = value;
    }
    // Adds the matrices of [first, last), which lie outside this list.
    void append(const Matrix4x4* first, const Matrix4x4* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count == 1 && _size < _capacity) {
            _data[_size++] = *first;
            return;
        }
        appendMany(first, count);
    }
    void assign(size_t count, const Matrix4x4& value);
    // New matrices are zero, as a vector's value-initialised elements.
    void resize(size_t count);

private:
    static constexpr size_t kInline = 1;

    void appendMany(const Matrix4x4* first, size_t count);
    // Back to the inline matrix, any heap block freed.
    void release();

    // The inline matrix or the heap block's.
    Matrix4x4* _data = &_inline;
    std::unique_ptr<Matrix4x4[]> _heap;
    size_t _size = 0;
    size_t _capacity = kInline;
    Matrix4x4 _inline{};
};
