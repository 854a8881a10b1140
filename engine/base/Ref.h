#pragma once

#include <cstdint>

namespace engine {

// Intrusive reference count shared by almost every engine object. Counts are
// plain integers: retain, release and autorelease belong to the main thread.
class Ref {
public:
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool, which releases it
    // after the frame. The count is unchanged.
    Ref* autorelease();

    uint32_t getReferenceCount() const { return _referenceCount; }

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    uint32_t _referenceCount = 1;
};

// Releases a pointer and clears it.
template <class T>
inline void safeRelease(T*& p)
{
    if (p) {
        p->release();
        p = nullptr;
    }
}

// The body of a setter that swaps retained objects: the new one is retained
// before the old one goes, so setting the same object again is safe.
template <class T>
inline void setRetained(T*& slot, T* value)
{
    if (value)
        value->retain();
    safeRelease(slot);
    slot = value;
}

} // namespace engine
