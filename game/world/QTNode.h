#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Object;

// An integer rectangle of world units (x1 < x2, y1 < y2 for a node).
struct QTRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// One node of the quadtree of passive objects. Every node but a leaf has its
// four children from construction; the objects are kept sorted by address so
// that removal is a binary search.
// The box the object model keeps for an object.
QTRect ObjectBox(const Object* object);

class QTNode {
public:
    // Results of Locate.
    static constexpr int kNoOverlap = 0;
    static constexpr int kOverlap = 1;
    static constexpr int kFound = 2;

    // Builds the node and, below it, `levels` further levels of children.
    QTNode(const QTRect& rect, int levels);
    ~QTNode();

    QTNode(const QTNode&) = delete;
    QTNode& operator=(const QTNode&) = delete;

    // The rectangle of child 0 to 3 (0 upper left, 1 upper right, 2 lower
    // right, 3 lower left).
    QTRect GetQuadrant(int child) const;
    // The deepest node that contains the box: kFound with `node` set, else
    // whether the box overlaps this node at all. A box on a child boundary
    // stays in the parent.
    int Locate(const QTRect& box, QTNode*& node);
    // Appends the objects whose boxes overlap the rectangle (strictly), the
    // children first.
    void Query(const QTRect& rect, std::vector<Object*>& out) const;
    // Into the sorted vector unless already there.
    void Insert(Object* object);
    // False when the node does not hold the object.
    bool Erase(Object* object);
    bool Holds(Object* object) const;

    const QTRect& GetRect() const { return _rect; }
    const QTNode* GetChild(int child) const { return _children[child].get(); }
    const std::vector<Object*>& GetObjects() const { return _objects; }
    bool IsLeaf() const { return !_children[0]; }
    // This node and all below it.
    size_t CountNodes() const;

    static bool Overlaps(const QTRect& a, const QTRect& b)
    {
        return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
    }
    // Whether the box lies within the rectangle, edges included.
    static bool Contains(const QTRect& rect, const QTRect& box)
    {
        return box.x1 >= rect.x1 && box.x2 <= rect.x2 && box.y1 >= rect.y1 && box.y2 <= rect.y2;
    }

private:
    // Locate for a box that lies within this node: kFound or kNoOverlap.
    int LocateWithin(const QTRect& box, QTNode*& node);

    QTRect _rect;
    std::array<std::unique_ptr<QTNode>, 4> _children;
    std::vector<Object*> _objects;
};
