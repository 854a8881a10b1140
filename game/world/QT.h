#pragma once

#include "game/world/QTNode.h"

#include "engine/math/Vec3.h"

#include <memory>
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
// below the root, leaves 4,096 units square, 1,365 nodes.
class QT {
public:
    static constexpr int32_t kExtent = 65536;
    static constexpr int kLevels = 5;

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

    const QTNode& GetRoot() const { return *_root; }
    // The node holding the object, null when none does (for tests and checks).
    const QTNode* FindHolder(Object* object) const;

private:
    // The node of the box; QTError with the operation's name when none holds it.
    QTNode& LocateOrRaise(const char* operation, const QTRect& box, const Object* object) const;

    std::unique_ptr<QTNode> _root;
};
