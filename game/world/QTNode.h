#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// An integer rectangle of world units (x1 < x2, y1 < y2 for a node).
struct QTRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// The box the object model keeps for an object.
QTRect ObjectBox(const Object* object);

// One node of the quadtree of passive objects. The quadtree keeps all its
// nodes in one array, each non-leaf's four children side by side; the
// objects are kept sorted by address so that removal is a binary search.
class QTNode {
public:
    explicit QTNode(const QTRect& rect)
        : _rect(rect)
    {
    }

    QTNode(QTNode&&) noexcept = default;
    QTNode& operator=(QTNode&&) noexcept = default;
    QTNode(const QTNode&) = delete;
    QTNode& operator=(const QTNode&) = delete;

    // The rectangle of child 0 to 3 (0 upper left, 1 upper right, 2 lower
    // right, 3 lower left).
    QTRect GetQuadrant(int child) const { return Quadrant(_rect, child); }
    static QTRect Quadrant(const QTRect& rect, int child)
    {
        // The x extent serves both axes: nodes are square.
        const int32_t h = (rect.x2 - rect.x1) / 2;
        switch (child) {
        case 0:
            return {rect.x1, rect.y1 + h, rect.x1 + h, rect.y2};
        case 1:
            return {rect.x1 + h, rect.y1 + h, rect.x2, rect.y2};
        case 2:
            return {rect.x1 + h, rect.y1, rect.x2, rect.y1 + h};
        default:
            return {rect.x1, rect.y1, rect.x1 + h, rect.y1 + h};
        }
    }
    // Appends the objects whose boxes overlap the rectangle (strictly), the
    // children first.
    void Query(const QTRect& rect, std::vector<Object*>& out) const;
    // Into the sorted vector unless already there.
    void Insert(Object* object);
    // False when the node does not hold the object.
    bool Erase(Object* object);
    bool Holds(Object* object) const;

    const QTRect& GetRect() const { return _rect; }
    const QTNode* GetChild(int child) const { return _children ? _children + child : nullptr; }
    const std::vector<Object*>& GetObjects() const { return _objects; }
    bool IsLeaf() const { return !_children; }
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
    friend class QT;

    // Sorts what was appended after the first `sorted` objects into them,
    // keeping each object once.
    void SortAppended(size_t sorted);

    QTRect _rect;
    // The first of the four children in the quadtree's array; null for a leaf.
    QTNode* _children = nullptr;
    std::vector<Object*> _objects;
};
