#pragma once

#include "game/world/QTNode.h"

#include "engine/math/Vec3.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

class Object;

// The inconsistency the quadtree reports: its text names the operation and
// the object. The quadtree never repairs itself.
class QTError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The quadtree of a world's passive objects, by their integer boxes. All
// nodes are built up front: (-65536, -65536)-(65536, 65536) with 5 levels
// below the root, leaves 4,096 units square, 1,365 nodes. They lie in one
// array, level by level (the children of node i are 4i + 1 to 4i + 4), so
// that finding a box's node reads no node at all and a load's inserts touch
// one small block of memory.
class QT {
public:
    static constexpr int32_t kExtent = 65536;
    static constexpr int kLevels = 5;

    // Results of locating a box.
    static constexpr int kNoOverlap = 0;
    static constexpr int kOverlap = 1;
    static constexpr int kFound = 2;

    QT();
    QT(const QTRect& root, int levels);

    // Into the deepest node that contains the object's box; QTError when no
    // node does.
    void Add(Object* object);
    // Out of the node of its box; QTError when there is none or it does not
    // hold the object.
    void Del(Object* object);
    // From the node of its current box to the node of the box it will have at
    // (x, y); the box itself is the object model's to change. QTError on
    // failure.
    void Move(Object* object, float x, float y);
    // Appends every object whose box overlaps the rectangle. The corners are
    // truncated; the lower corner takes the smaller value of each axis.
    void Query(const engine::Vec3& lower, const engine::Vec3& upper, std::vector<Object*>& out) const;

    // Adds in bulk, for a load of about `expected` objects: until
    // EndDeferredAdds, Add locates the node (and raises) as before but keeps
    // the object aside; the objects then go into their nodes all at once,
    // each node sorted once. Every other operation applies the adds kept
    // aside first, so nothing can tell the difference.
    void BeginDeferredAdds(size_t expected);
    void EndDeferredAdds();

    const QTNode& GetRoot() const
    {
        ApplyDeferredAdds();
        return _nodes.front();
    }
    // The node holding the object, null when none does (for tests and checks).
    const QTNode* FindHolder(Object* object) const;

private:
    // The deepest node that contains the box: kFound with `index` set, else
    // whether the box overlaps the root at all. A box on a child boundary
    // stays in the parent.
    int Locate(const QTRect& box, size_t& index) const;
    // The node of the box; QTError with the operation's name when none holds it.
    QTNode& LocateOrRaise(const char* operation, const QTRect& box, const Object* object);
    // Puts the adds kept aside into their nodes.
    void ApplyDeferredAdds() const;

    struct DeferredAdd {
        size_t node;
        Object* object;
    };

    // The nodes and the adds kept aside for them are one state, which a
    // reader settles first: hence mutable.
    mutable std::vector<QTNode> _nodes;
    mutable std::vector<DeferredAdd> _deferred;
    int _levels = 0;
    // log2 of the root's side when it is a square power of two split exactly
    // down to the leaves (a world's tree is); -1 otherwise.
    int _rootBits = -1;
    bool _deferring = false;
};
