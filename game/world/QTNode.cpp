#include "game/world/QTNode.h"

#include <algorithm>

QTNode::QTNode(const QTRect& rect, int levels)
    : _rect(rect)
{
    if (levels <= 0)
        return;
    for (int child = 0; child < 4; ++child)
        _children[child] = std::make_unique<QTNode>(GetQuadrant(child), levels - 1);
}

QTNode::~QTNode() = default;

QTRect QTNode::GetQuadrant(int child) const
{
    // The x extent serves both axes: nodes are square.
    const int32_t h = (_rect.x2 - _rect.x1) / 2;
    switch (child) {
    case 0:
        return {_rect.x1, _rect.y1 + h, _rect.x1 + h, _rect.y2};
    case 1:
        return {_rect.x1 + h, _rect.y1 + h, _rect.x2, _rect.y2};
    case 2:
        return {_rect.x1 + h, _rect.y1, _rect.x2, _rect.y1 + h};
    default:
        return {_rect.x1, _rect.y1, _rect.x1 + h, _rect.y1 + h};
    }
}

int QTNode::Locate(const QTRect& box, QTNode*& node)
{
    if (!Contains(_rect, box))
        return Overlaps(box, _rect) ? kOverlap : kNoOverlap;
    return LocateWithin(box, node);
}

int QTNode::LocateWithin(const QTRect& box, QTNode*& node)
{
    if (IsLeaf()) {
        node = this;
        return kFound;
    }
    // The children are tested here, by the rectangles they were built with,
    // rather than each in a call of its own: only the child searched is
    // read. A child that holds the box is searched (and passed over when
    // nothing in it is found); the first one the box only overlaps keeps it
    // here.
    for (int child = 0; child < 4; ++child) {
        const QTRect quadrant = GetQuadrant(child);
        if (Contains(quadrant, box)) {
            if (_children[child]->LocateWithin(box, node) == kFound)
                return kFound;
        } else if (Overlaps(box, quadrant)) {
            node = this;
            return kFound;
        }
    }
    return kNoOverlap;
}

void QTNode::Query(const QTRect& rect, std::vector<Object*>& out) const
{
    for (const auto& child : _children) {
        if (child && Overlaps(child->_rect, rect))
            child->Query(rect, out);
    }
    for (Object* object : _objects) {
        if (Overlaps(ObjectBox(object), rect))
            out.push_back(object);
    }
}

void QTNode::Insert(Object* object)
{
    // Objects created one after another mostly come last.
    if (_objects.empty() || _objects.back() < object) {
        _objects.push_back(object);
        return;
    }
    auto at = std::lower_bound(_objects.begin(), _objects.end(), object);
    if (at == _objects.end() || *at != object)
        _objects.insert(at, object);
}

bool QTNode::Erase(Object* object)
{
    auto at = std::lower_bound(_objects.begin(), _objects.end(), object);
    if (at == _objects.end() || *at != object)
        return false;
    _objects.erase(at);
    return true;
}

bool QTNode::Holds(Object* object) const
{
    return std::binary_search(_objects.begin(), _objects.end(), object);
}

size_t QTNode::CountNodes() const
{
    size_t count = 1;
    for (const auto& child : _children) {
        if (child)
            count += child->CountNodes();
    }
    return count;
}
