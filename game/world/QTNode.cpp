/*
 * Each node answers queries over its own subtree and keeps its objects sorted by address, so
 * insert, erase and lookup are binary searches; SortAppended orders a bulk append in one pass.
 */
#include "game/world/QTNode.h"

#include <algorithm>

void QTNode::Query(const QTRect& rect, std::vector<Object*>& out) const
{
    if (_children) {
        for (const QTNode* child = _children; child != _children + 4; ++child) {
            // Only children whose rectangles overlap strictly are searched: boxes (0,0,10,10) and
            // (10,0,20,10) share an edge, and 10 < 10 fails, so they do not overlap.
            if (Overlaps(child->_rect, rect))
                child->Query(rect, out);
        }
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
    // An object already present is left where it is, so each object is held once.
    auto at = std::lower_bound(_objects.begin(), _objects.end(), object);
    if (at == _objects.end() || *at != object)
        _objects.insert(at, object);
}

// The first `sorted` objects must already be in order; unique only drops adjacent copies, which
// the merge has made adjacent.
void QTNode::SortAppended(size_t sorted)
{
    const auto middle = _objects.begin() + static_cast<std::ptrdiff_t>(sorted);
    // A load allocates its objects in file order, so the appended run is
    // mostly in address order already.
    if (!std::is_sorted(middle, _objects.end()))
        std::sort(middle, _objects.end());
    std::inplace_merge(_objects.begin(), middle, _objects.end());
    _objects.erase(std::unique(_objects.begin(), _objects.end()), _objects.end());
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
    if (_children) {
        for (const QTNode* child = _children; child != _children + 4; ++child)
            count += child->CountNodes();
    }
    return count;
}
