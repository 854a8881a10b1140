/*
 * Keeps an ordered std::vector of Ref pointers and pairs every slot with one retain on its object,
 * so the object stays alive while any slot holds it. Copies retain every entry again, moves hand
 * the references over without touching any count, and the destructor releases through clear().
 * Reading, finding and swapping leave counts alone; an object stored in two slots is retained
 * twice and released once for each slot removed.
 */
#pragma once

#include "engine/base/Ref.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace engine {

// Growable array of Ref pointers that holds one reference per entry: adding
// or replacing retains, removing or clearing releases.
template <class T>
class Vector {
    static_assert(std::is_convertible_v<T, Ref*>, "Vector holds pointers to Ref objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        for (T object : list)
            pushBack(object);
    }
    // The pointers are copied and then each is retained, so both vectors own one reference per
    // slot.
    Vector(const Vector& other)
        : _data(other._data)
    {
        retainAll();
    }
    // No retain here: the references move with the storage.
    Vector(Vector&& other) noexcept
        : _data(std::move(other._data))
    {
    }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // The self check keeps clear() from releasing the very entries that are about to be
            // copied; the old entries go before the new ones are retained.
            clear();
            _data = other._data;
            retainAll();
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    void reserve(size_t n) { _data.reserve(n); }
    size_t capacity() const { return _data.capacity(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    // at() throws std::out_of_range past the end; front() and back() require a non-empty vector.
    T at(size_t index) const { return _data.at(index); }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    // Index of the object, or -1.
    ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        // Only the first match counts: for entries {a, b, a}, getIndex(a) gives 0.
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    void pushBack(T object)
    {
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other)
    {
        for (T object : other)
            pushBack(object);
    }
    void insert(size_t index, T object)
    {
        _data.insert(_data.begin() + static_cast<ptrdiff_t>(index), object);
        object->retain();
    }
    // Requires a non-empty vector; the pointer is taken out of the slot before it is released.
    void popBack()
    {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    iterator erase(iterator position)
    {
        T object = *position;
        auto next = _data.erase(position);
        object->release();
        return next;
    }
    iterator erase(size_t index) { return erase(_data.begin() + static_cast<ptrdiff_t>(index)); }
    // Removes the first entry (or every entry) equal to object.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            // erase returns the slot after the removed one, so the loop steps on only when it
            // keeps an entry: {a, b, a} with removeAll leaves {b} and releases a twice.
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object)
                    it = erase(it);
                else
                    ++it;
            }
        } else {
            auto it = find(object);
            if (it != _data.end())
                erase(it);
        }
    }
    // The replaced object is released before the new one is retained.
    void replace(size_t index, T object)
    {
        _data[index]->release();
        _data[index] = object;
        object->retain();
    }
    // Only the positions change; no retain or release.
    void swap(size_t index1, size_t index2) { std::swap(_data[index1], _data[index2]); }
    // Releases every entry from first to last, then empties the array.
    void clear()
    {
        for (T object : _data)
            object->release();
        _data.clear();
    }

private:
    void retainAll()
    {
        for (T object : _data)
            object->retain();
    }

    std::vector<T> _data;
};

} // namespace engine
