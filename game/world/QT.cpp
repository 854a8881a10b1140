#include "game/world/QT.h"

#include "game/model/EntityPrototype.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"

#include "engine/base/StringUtils.h"

#include <algorithm>
#include <bit>

#include <string>

QTRect ObjectBox(const Object* object)
{
    const int32_t* rect = object->GetCellRect();
    return {rect[0], rect[1], rect[2], rect[3]};
}

namespace {

int32_t PrototypeId(const Object* object)
{
    return object->GetPrototype() ? object->GetPrototype()->GetId() : 0;
}

QTError LocateError(const char* operation, int result, const QTRect& box, const Object* object)
{
    return QTError(engine::StringUtils::format("%s collideRes = %d, size %d %d %d %d, rObj.prot %d", operation, result, box.x1,
                                  box.y1, box.x2, box.y2, PrototypeId(object)));
}

// `condition ? a : b` without a branch: the side of a centre line a box lies
// on follows the positions, which a load gives in no order.
int32_t Select(bool condition, int32_t a, int32_t b)
{
    const uint32_t mask = 0u - static_cast<uint32_t>(condition);
    return static_cast<int32_t>((static_cast<uint32_t>(a) & mask) | (static_cast<uint32_t>(b) & ~mask));
}

// The deepest node below `index` (whose rectangle `rect` contains the box)
// that contains the box, `levels` levels above the leaves. A child that holds
// the box is searched (and passed over when nothing in it is found); the
// first one the box only overlaps keeps it here.
int LocateWithin(const QTRect& rect, size_t index, int levels, const QTRect& box, size_t& found)
{
    if (levels <= 0) {
        found = index;
        return QT::kFound;
    }
    for (int child = 0; child < 4; ++child) {
        const QTRect quadrant = QTNode::Quadrant(rect, child);
        if (QTNode::Contains(quadrant, box)) {
            if (LocateWithin(quadrant, 4 * index + 1 + static_cast<size_t>(child), levels - 1, box, found)
                == QT::kFound)
                return QT::kFound;
        } else if (QTNode::Overlaps(box, quadrant)) {
            found = index;
            return QT::kFound;
        }
    }
    return QT::kNoOverlap;
}

// Puts the adds in rising address order when they form a few runs that each
// rise (entities a load placed one after another in a few blocks): merging
// the runs is cheap, and every node then receives its objects already sorted.
// Many runs are left as they came; each node sorts its own.
template <class Add>
void MergeAddressRuns(std::vector<Add>& adds)
{
    std::vector<size_t> starts;
    for (size_t i = 1; i < adds.size(); ++i) {
        if (adds[i].object < adds[i - 1].object)
            starts.push_back(i);
    }
    if (starts.empty() || starts.size() > 64)
        return;
    starts.insert(starts.begin(), 0);
    starts.push_back(adds.size());
    const auto byAddress = [](const Add& a, const Add& b) { return a.object < b.object; };
    const auto at = [&adds](size_t i) { return adds.begin() + static_cast<std::ptrdiff_t>(i); };
    // Neighbouring runs pairwise, until one is left.
    while (starts.size() > 2) {
        std::vector<size_t> merged;
        for (size_t j = 0; j + 2 < starts.size(); j += 2) {
            std::inplace_merge(at(starts[j]), at(starts[j + 1]), at(starts[j + 2]), byAddress);
            merged.push_back(starts[j]);
        }
        if (starts.size() % 2 == 0)
            merged.push_back(starts[starts.size() - 2]);
        merged.push_back(adds.size());
        starts = std::move(merged);
    }
}

} // namespace

QT::QT()
    : QT({-kExtent, -kExtent, kExtent, kExtent}, kLevels)
{
}

QT::QT(const QTRect& root, int levels)
    : _levels(std::max(levels, 0))
{
    // Level by level: the nodes with children come first, and the
    // children of node i are appended when node i is reached.
    size_t count = 1;
    size_t parents = 0;
    for (int level = 0; level < _levels; ++level) {
        parents = count;
        count = 4 * count + 1;
    }
    const int64_t side = int64_t{root.x2} - root.x1;
    if (side > 0 && side == int64_t{root.y2} - root.y1 && (side & (side - 1)) == 0 && side <= (int64_t{1} << 30)
        && static_cast<int64_t>(std::bit_width(static_cast<uint64_t>(side))) - 1 >= _levels)
        _rootBits = std::bit_width(static_cast<uint64_t>(side)) - 1;
    _nodes.reserve(count);
    _nodes.emplace_back(root);
    for (size_t i = 0; i < parents; ++i) {
        for (int child = 0; child < 4; ++child)
            _nodes.emplace_back(_nodes[i].GetQuadrant(child));
        _nodes[i]._children = &_nodes[4 * i + 1];
    }
}

int QT::Locate(const QTRect& box, size_t& index) const
{
    const QTRect& root = _nodes.front().GetRect();
    if (!QTNode::Contains(root, box))
        return QTNode::Overlaps(box, root) ? kOverlap : kNoOverlap;
    if (box.x1 >= box.x2 || box.y1 >= box.y2)
        return LocateWithin(root, 0, _levels, box, index);
    // A box with an area lies within at most one child, and then overlaps no
    // other: the deepest node holding it is the one it was inside at every
    // level on the way down.
    if (_rootBits >= 0) {
        // Offsets from the root's corner; the far edge belongs to the node
        // below it, hence the - 1.
        const uint32_t x1 = static_cast<uint32_t>(box.x1) - static_cast<uint32_t>(root.x1);
        const uint32_t y1 = static_cast<uint32_t>(box.y1) - static_cast<uint32_t>(root.y1);
        const uint32_t x2 = static_cast<uint32_t>(box.x2) - 1 - static_cast<uint32_t>(root.x1);
        const uint32_t y2 = static_cast<uint32_t>(box.y2) - 1 - static_cast<uint32_t>(root.y1);
        // The levels at which both edges still fall in the same half.
        const int shared = _rootBits - std::bit_width((x1 ^ x2) | (y1 ^ y2));
        const int depth = std::min(shared, _levels);
        // Child numbers by (upper, right): 0 upper left, 1 upper right,
        // 2 lower right, 3 lower left.
        constexpr size_t kChild[4] = {3, 2, 0, 1};
        size_t at = 0;
        for (int level = 0; level < depth; ++level) {
            const int shift = _rootBits - 1 - level;
            at = 4 * at + 1 + kChild[((y1 >> shift) & 1) * 2 + ((x1 >> shift) & 1)];
        }
        index = at;
        return kFound;
    }
    // Otherwise the child follows from the centre lines alone, as long as one
    // holds the box. Where none does, the general search decides.
    QTRect rect = root;
    size_t at = 0;
    int levels = _levels;
    while (levels > 0) {
        const int32_t h = (rect.x2 - rect.x1) / 2;
        const int32_t midX = rect.x1 + h;
        const int32_t midY = rect.y1 + h;
        const bool left = box.x2 <= midX;
        const bool upper = box.y1 >= midY;
        if (!((left | (box.x1 >= midX)) & (upper | (box.y2 <= midY))))
            break;
        // The quadrant's rectangle as QTNode::Quadrant gives it, and its
        // child number (0 upper left, 1 upper right, 2 lower right, 3 lower
        // left).
        rect = {Select(left, rect.x1, midX), Select(upper, midY, rect.y1), Select(left, midX, rect.x2),
                Select(upper, rect.y2, midY)};
        at = 4 * at + 4 - 2 * static_cast<size_t>(upper) - static_cast<size_t>(left == upper);
        --levels;
    }
    return LocateWithin(rect, at, levels, box, index);
}

QTNode& QT::LocateOrRaise(const char* operation, const QTRect& box, const Object* object)
{
    size_t index = 0;
    const int result = Locate(box, index);
    if (result != kFound)
        throw LocateError(operation, result, box, object);
    return _nodes[index];
}

void QT::Add(Object* object)
{
    QTNode& node = LocateOrRaise("QT::Add", ObjectBox(object), object);
    if (_deferring)
        _deferred.push_back({static_cast<size_t>(&node - _nodes.data()), object});
    else
        node.Insert(object);
}

void QT::BeginDeferredAdds(size_t expected)
{
    _deferring = true;
    _deferred.reserve(_deferred.size() + expected);
}

void QT::EndDeferredAdds()
{
    ApplyDeferredAdds();
    _deferring = false;
    _deferred.shrink_to_fit();
}

void QT::ApplyDeferredAdds() const
{
    if (_deferred.empty())
        return;
    // Each node grows once: by the count of its adds, after what it held.
    std::vector<uint32_t> added(_nodes.size(), 0);
    for (const DeferredAdd& add : _deferred)
        ++added[add.node];
    std::vector<size_t> held(_nodes.size(), 0);
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (added[i] == 0)
            continue;
        held[i] = _nodes[i]._objects.size();
        _nodes[i]._objects.reserve(held[i] + added[i]);
    }
    MergeAddressRuns(_deferred);
    for (const DeferredAdd& add : _deferred)
        _nodes[add.node]._objects.push_back(add.object);
    _deferred.clear();
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (added[i] != 0)
            _nodes[i].SortAppended(held[i]);
    }
}

void QT::Del(Object* object)
{
    ApplyDeferredAdds();
    if (!LocateOrRaise("QT::Del", ObjectBox(object), object).Erase(object))
        throw QTError(engine::StringUtils::format("\nQTNode::EraseOnDel()  %s", object->GetDisplayName().c_str()));
}

void QT::Move(Object* object, float x, float y)
{
    ApplyDeferredAdds();
    const QTRect from = ObjectBox(object);
    const ObjectPrototype* prototype = object->GetObjectPrototype();
    const engine::Vec3 half = prototype ? prototype->GetSize() * 0.5f : engine::Vec3();
    const QTRect to{Entity::ParamToInt(x - half.x), Entity::ParamToInt(y - half.y), Entity::ParamToInt(x + half.x),
                    Entity::ParamToInt(y + half.y)};
    QTNode& nodeA = LocateOrRaise("QT::Move1", from, object);
    QTNode& nodeB = LocateOrRaise("QT::Move2", to, object);
    if (&nodeA == &nodeB)
        return;
    if (!nodeA.Erase(object)) {
        const QTRect& a = nodeA.GetRect();
        const engine::Vec3& position = object->GetPosition();
        throw QTError(engine::StringUtils::format(
            "\nQTNode::EraseOnMove()  %s  pNode1 size %d %d %d %d rObj.prot %d  from %d %d   to %d %d",
            object->GetDisplayName().c_str(), a.x1, a.y1, a.x2, a.y2, PrototypeId(object),
            Entity::ParamToInt(position.x), Entity::ParamToInt(position.y), Entity::ParamToInt(x),
            Entity::ParamToInt(y)));
    }
    nodeB.Insert(object);
}

void QT::Query(const engine::Vec3& lower, const engine::Vec3& upper, std::vector<Object*>& out) const
{
    const int32_t ux = Entity::ParamToInt(upper.x);
    const int32_t uy = Entity::ParamToInt(upper.y);
    const QTRect rect{std::min(Entity::ParamToInt(lower.x), ux), std::min(Entity::ParamToInt(lower.y), uy), ux, uy};
    ApplyDeferredAdds();
    _nodes.front().Query(rect, out);
}

const QTNode* QT::FindHolder(Object* object) const
{
    ApplyDeferredAdds();
    size_t index = 0;
    if (Locate(ObjectBox(object), index) != kFound || !_nodes[index].Holds(object))
        return nullptr;
    return &_nodes[index];
}
