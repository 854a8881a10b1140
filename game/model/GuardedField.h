#pragma once

// A field that only the holders of a key may change. A class whose field is
// copied elsewhere (an index that must see every change) makes the key's
// constructor private and gives it to the field's one setter: every other
// member then reads the field but cannot write it past that setter.
template <typename T, typename Key>
class GuardedField {
public:
    GuardedField() = default;

    operator const T&() const { return _value; }
    const T& Get() const { return _value; }
    void Set(Key, const T& value) { _value = value; }

private:
    T _value{};
};
