/*
 * Implements the scene-graph node: a z-sorted child list, a lazily built local transform, and
 * colour and opacity that can cascade down the tree. Setters only mark state dirty. visit sorts
 * the children, turns the parent's flags into a fresh model-view matrix, and draws negative-z
 * children before the node and the rest after it. onEnter, onExit and cleanup walk the tree to
 * start, pause or stop actions, schedules and listeners, using managers retained from the
 * Director. Name lookups use a cached hash, and enumerateChildren matches slash-separated regular
 * expressions level by level.
 */
#include "engine/2d/Node.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Component.h"
#include "engine/2d/ComponentContainer.h"
#include "engine/2d/Scene.h"
#include "engine/base/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StringUtils.h"
#include "engine/math/MathBase.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <regex>

namespace engine {

// Shared counter stamped on each added or reordered child. Among equal local z orders the later
// stamp sorts after, and the counter only grows.
int32_t Node::s_globalOrderOfArrival = 1;

namespace {

constexpr float kRadiansToDegrees = 57.29578f;
// FNV-1a constants: hashName xors in each byte, then multiplies by the prime.
constexpr uint32_t kFnvOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;
// "/.." at the end of a pattern: the rest applies below children whose names are alphanumeric.
const char* const kParentPattern = "[[:alnum:]]+/";

// Byte-wise, so names that differ only in case hash differently. getChildByName still compares the
// strings, since distinct names can share a hash.
uint32_t hashName(const std::string& name)
{
    uint32_t hash = kFnvOffsetBasis;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return hash;
}

// Zero, the angle of every axis a 2D node does not turn about, needs no
// library call: sin(±0) is ±0 and cos(±0) is 1.
float dsin(float radians)
{
    return radians == 0.0f ? radians : static_cast<float>(std::sin(static_cast<double>(radians)));
}

float dcos(float radians)
{
    return radians == 0.0f ? 1.0f : static_cast<float>(std::cos(static_cast<double>(radians)));
}

// Computed in double and narrowed. It supplies the shear factors for skew.
float dtan(float radians)
{
    return static_cast<float>(std::tan(static_cast<double>(radians)));
}

float datan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// Multiplies two 0–255 channels as fractions of full and truncates: 200 under a parent of 128
// gives 25600 / 255 = 100.39, stored as 100. A parent of 255 leaves the own value unchanged.
uint8_t scaleChannel(uint8_t own, uint8_t parent)
{
    return static_cast<uint8_t>(own * parent / 255.0);
}

} // namespace

// One compiled expression per slash-separated level of an enumerateChildren pattern; part i is
// matched against names at depth i + 1 below the starting node.
struct Node::EnumeratePattern {
    std::vector<std::regex> parts;
};

// The node holds its own reference to each manager, so the destructor can release them even after
// setScheduler and the like have swapped them.
Node::Node()
{
    _director = Director::getInstance();
    _scheduler = _director->getScheduler();
    _scheduler->retain();
    _actionManager = _director->getActionManager();
    _actionManager->retain();
    _eventDispatcher = _director->getEventDispatcher();
    _eventDispatcher->retain();
}

Node::~Node()
{
    safeRelease(_userObject);
    safeRelease(_glProgramState);

    // Children held elsewhere keep existing; clearing their parent pointer stops them from
    // reaching this node after it is gone.
    for (Node* child : _children)
        child->_parent = nullptr;

    if (_componentContainer) {
        _componentContainer->removeAll();
        delete _componentContainer;
        _componentContainer = nullptr;
    }

    // This node is removed as a target from each manager before it gives up its reference to that
    // manager.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    safeRelease(_actionManager);
    safeRelease(_scheduler);
    _eventDispatcher->removeEventListenersForTarget(this);
    safeRelease(_eventDispatcher);

    _children.clear();
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", _tag);
}

// All three flags rise together: _transformDirty rebuilds the local matrix, _inverseDirty its
// cached inverse, and _transformUpdated makes the next visit recompute the model-view matrix and
// pass the dirty flag to children.
void Node::setTransformDirty()
{
    _inverseDirty = true;
    _transformDirty = true;
    _transformUpdated = true;
}

// Local z order and sorting

void Node::setLocalZOrder(int localZOrder)
{
    // The parent only marks itself for resorting, so the new position takes effect at its next
    // visit or sortAllChildren. The dispatcher is told because this node's order changed.
    if (localZOrder == _localZOrder)
        return;
    _localZOrder = localZOrder;
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    _eventDispatcher->setDirtyForNode(this);
}

void Node::setZOrder(int localZOrder)
{
    setLocalZOrder(localZOrder);
}

// Writes the value without telling the parent or the dispatcher, so the parent's child list is not
// marked for resorting.
void Node::storeLocalZOrder(int localZOrder)
{
    _localZOrder = localZOrder;
}

int Node::getLocalZOrder() const
{
    return _localZOrder;
}

int Node::getZOrder() const
{
    return getLocalZOrder();
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (globalZOrder == _globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    _eventDispatcher->setDirtyForNode(this);
}

float Node::getGlobalZOrder() const
{
    return _globalZOrder;
}

// Scale

void Node::setScaleX(float scaleX)
{
    if (scaleX == _scaleX)
        return;
    _scaleX = scaleX;
    setTransformDirty();
}

float Node::getScaleX() const
{
    return _scaleX;
}

void Node::setScaleY(float scaleY)
{
    if (scaleY == _scaleY)
        return;
    _scaleY = scaleY;
    setTransformDirty();
}

float Node::getScaleY() const
{
    return _scaleY;
}

void Node::setScaleZ(float scaleZ)
{
    if (scaleZ == _scaleZ)
        return;
    _scaleZ = scaleZ;
    setTransformDirty();
}

float Node::getScaleZ() const
{
    return _scaleZ;
}

void Node::setScale(float scaleX, float scaleY)
{
    if (scaleX == _scaleX && scaleY == _scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    setTransformDirty();
}

// Unlike the two-argument form, this also sets z, and the early return needs all three scales to
// match already.
void Node::setScale(float scale)
{
    if (scale == _scaleX && scale == _scaleY && scale == _scaleZ)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    setTransformDirty();
}

// Returns only the x scale, so after setScale(x, y) with unequal values the y scale is not
// reflected.
float Node::getScale() const
{
    return _scaleX;
}

// Position

void Node::setPosition(float x, float y)
{
    // An absolute position overrides a normalized one: clearing the flag stops processParentFlags
    // from recomputing _position.
    if (x == _position.x && y == _position.y)
        return;
    _position = Vec2(x, y);
    setTransformDirty();
    _usingNormalizedPosition = false;
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

// Only the fraction is stored here. _position is computed from the parent's content size during
// the next visit, e.g. (0.5, 0.5) under a 200 by 100 parent gives (100, 50).
void Node::setNormalizedPosition(const Vec2& position)
{
    if (position.equals(_normalizedPosition))
        return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    setTransformDirty();
}

void Node::getPosition(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

const Vec2& Node::getPosition() const
{
    return _position;
}

const Vec2& Node::getNormalizedPosition() const
{
    return _normalizedPosition;
}

void Node::setPositionX(float x)
{
    setPosition(x, _position.y);
}

float Node::getPositionX() const
{
    return _position.x;
}

void Node::setPositionY(float y)
{
    setPosition(_position.x, y);
}

float Node::getPositionY() const
{
    return _position.y;
}

void Node::setPosition3D(const Vec3& position)
{
    // Each call marks the transform dirty on its own, so a change in z alone still triggers a
    // rebuild.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const
{
    return Vec3(_position.x, _position.y, _positionZ);
}

void Node::setPositionZ(float positionZ)
{
    if (positionZ == _positionZ)
        return;
    _positionZ = positionZ;
    setTransformDirty();
}

void Node::setVertexZ(float vertexZ)
{
    setPositionZ(vertexZ);
}

float Node::getPositionZ() const
{
    return _positionZ;
}

float Node::getVertexZ() const
{
    return getPositionZ();
}

// Skew, anchor, size, visibility

void Node::setSkewX(float skewX)
{
    if (skewX == _skewX)
        return;
    _skewX = skewX;
    setTransformDirty();
}

float Node::getSkewX() const
{
    return _skewX;
}

void Node::setSkewY(float skewY)
{
    if (skewY == _skewY)
        return;
    _skewY = skewY;
    setTransformDirty();
}

float Node::getSkewY() const
{
    return _skewY;
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint.equals(_anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // Kept in step with setContentSize: a 200 by 100 node with anchor (0.5, 0.5) has its anchor at
    // (100, 50) in points.
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setTransformDirty();
}

const Vec2& Node::getAnchorPoint() const
{
    return _anchorPoint;
}

const Vec2& Node::getAnchorPointInPoints() const
{
    return _anchorPointInPoints;
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // _contentSizeDirty makes the next visit pass FLAGS_CONTENT_SIZE_DIRTY to the children, which
    // then recompute normalized positions against the new size.
    _contentSizeDirty = true;
    setTransformDirty();
}

const Size& Node::getContentSize() const
{
    return _contentSize;
}

void Node::setVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    // A hidden node is not visited, so its transform must be rebuilt when it shows again.
    if (_visible)
        setTransformDirty();
}

bool Node::isVisible() const
{
    return _visible;
}

// Rotation

void Node::setRotation(float rotation)
{
    // A plain rotation sets both skew angles equal, which is what lets updateRotationQuat fold it
    // into the quaternion about z.
    if (rotation == _rotationSkewX)
        return;
    _rotationSkewX = _rotationSkewY = rotation;
    setTransformDirty();
    updateRotationQuat();
}

float Node::getRotation() const
{
    return _rotationSkewX;
}

void Node::setRotation3D(const Vec3& rotation)
{
    // x and y turn about those axes, while z is stored as the plain rotation in both skew angles.
    if (rotation.x == _rotationX && rotation.y == _rotationY && rotation.z == _rotationSkewX)
        return;
    setTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationSkewX = _rotationSkewY = rotation.z;
    updateRotationQuat();
}

Vec3 Node::getRotation3D() const
{
    return Vec3(_rotationX, _rotationY, _rotationSkewX);
}

// The quaternion is stored as given and the Euler angles are derived from it, so the two skew
// angles come out equal.
void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    updateRotation3D();
    setTransformDirty();
}

Quaternion Node::getRotationQuat() const
{
    return _rotationQuat;
}

void Node::setRotationSkewX(float rotationX)
{
    if (rotationX == _rotationSkewX)
        return;
    _rotationSkewX = rotationX;
    setTransformDirty();
    updateRotationQuat();
}

void Node::setRotationX(float rotationX)
{
    setRotationSkewX(rotationX);
}

float Node::getRotationSkewX() const
{
    return _rotationSkewX;
}

float Node::getRotationX() const
{
    return getRotationSkewX();
}

void Node::setRotationSkewY(float rotationY)
{
    if (rotationY == _rotationSkewY)
        return;
    _rotationSkewY = rotationY;
    setTransformDirty();
    updateRotationQuat();
}

void Node::setRotationY(float rotationY)
{
    setRotationSkewY(rotationY);
}

float Node::getRotationSkewY() const
{
    return _rotationSkewY;
}

float Node::getRotationY() const
{
    return getRotationSkewY();
}

void Node::updateRotationQuat()
{
    // Only a plain rotation (equal skews) turns about z; skewed rotations
    // are applied to the axes when the transform is built.
    const float halfX = _rotationX * 0.5f * kDegreesToRadians;
    const float halfY = _rotationY * 0.5f * kDegreesToRadians;
    float halfZ = 0.0f;
    if (_rotationSkewX == _rotationSkewY)
        halfZ = -(_rotationSkewX * 0.5f * kDegreesToRadians);
    // A NaN angle would spread into every component, so it is treated as no turn about z.
    if (std::isnan(halfZ))
        halfZ = 0.0f;
    // Half-angle Euler-to-quaternion conversion with z negated. A plain rotation of 90 gives halfZ
    // = -45 degrees and the quaternion (0, 0, -0.7071, 0.7071).
    const float cx = dcos(halfX), sx = dsin(halfX);
    const float cy = dcos(halfY), sy = dsin(halfY);
    const float cz = dcos(halfZ), sz = dsin(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    // Inverse of updateRotationQuat: the quaternion (0, 0, -0.7071, 0.7071) gives atan2(-1, 0) =
    // -90 degrees, which is negated back to a rotation of 90.
    _rotationX = datan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the sine just past ±1, where asin would return NaN.
    const float s = std::clamp(2.0f * (w * y - z * x), -1.0f, 1.0f);
    _rotationY = static_cast<float>(std::asin(static_cast<double>(s))) * kRadiansToDegrees;
    _rotationSkewX = _rotationSkewY = -datan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition)
        return;
    _ignoreAnchorPointForPosition = ignore;
    setTransformDirty();
}

bool Node::isIgnoreAnchorPointForPosition() const
{
    return _ignoreAnchorPointForPosition;
}

// Children

namespace {

// A null child or one that already has a parent would corrupt both trees.
bool acceptNewChild(const Node* child)
{
    if (!child) {
        log("Node::addChild: the child is null; nothing added");
        // With NDEBUG the assert vanishes, so release builds only log and skip.
        assert(!"Node::addChild with a null child");
        return false;
    }
    if (child->getParent()) {
        log("Node::addChild: the child already has a parent; nothing added");
        assert(!"Node::addChild with a child that has a parent");
        return false;
    }
    return true;
}

} // namespace

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder)
{
    // The check runs here as well because the child's name is read before addChildHelper makes its
    // own check.
    if (!acceptNewChild(child))
        return;
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child)
{
    if (!acceptNewChild(child))
        return;
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!acceptNewChild(child))
        return;

    // The first addition reserves room for four children, so short child lists do not grow one
    // slot at a time.
    if (_children.empty() && _children.capacity() < 4)
        _children.reserve(4);

    // The new child is appended unsorted; _reorderChildDirty makes the next visit sort the list.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = localZOrder;

    // The tag overload keeps the child's name, and the name overload keeps its tag.
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);

    child->setParent(this);
    // Among children with equal z, the newest sorts last.
    child->_orderOfArrival = s_globalOrderOfArrival++;

    // A running parent runs the child's enter hooks at once. The child of a node that is not on
    // stage waits for that parent's own onEnter.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    // This node's displayed colour and opacity are recomputed and pushed to every child, so the
    // new child reflects them at once.
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children) {
        // The first match in list order wins, since tags need not be unique.
        if (child && child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // The cached hash screens out most children before a full string compare; the first match in
    // list order wins.
    const uint32_t hash = hashName(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    }
    return nullptr;
}

Vector<Node*>& Node::getChildren()
{
    return _children;
}

const Vector<Node*>& Node::getChildren() const
{
    return _children;
}

size_t Node::getChildrenCount() const
{
    return _children.size();
}

// The node's matrices are rebuilt under the new parent at its next visit.
void Node::setParent(Node* parent)
{
    _parent = parent;
    setTransformDirty();
}

Node* Node::getParent()
{
    return _parent;
}

const Node* Node::getParent() const
{
    return _parent;
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty())
        return;
    // A node that is not a child gives a negative index and is ignored.
    const ptrdiff_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, static_cast<size_t>(index), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Each child gets the exit hooks if this node is running, then optional cleanup, before the
    // whole list is cleared at once.
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
    }
    _children.clear();
}

void Node::detachChild(Node* child, size_t index, bool doCleanup)
{
    // The exit hooks run while the child is still in the list and still has its parent.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Cleanup removes the actions and schedules of the child and of its whole subtree.
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
    // The exit hooks may have reordered the children.
    const ptrdiff_t current = _children.getIndex(child);
    // If a hook has already removed the child, nothing is erased.
    if (current >= 0)
        index = static_cast<size_t>(current);
    else
        return;
    _children.erase(index);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // Only a direct child can be reordered; anything else is logged and ignored.
    if (!child || child->_parent != this) {
        log("Node::reorderChild: the node is not a child of this node; nothing reordered");
        assert(!"Node::reorderChild with a node that is not a child");
        return;
    }
    _reorderChildDirty = true;
    // A fresh arrival stamp puts the reordered child after its equal-z siblings once the list is
    // sorted.
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->_localZOrder = localZOrder;
}

// Sorting is lazy and runs only when marked. std::sort is not stable, so the unique arrival stamp
// in the key is what fixes the order of equal z values.
void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    _reorderChildDirty = false;
}

// Ascending local z, then ascending arrival: children at z 0 (arrived 7), -1 and 0 (arrived 3)
// sort as -1, 0/3, 0/7.
bool Node::nodeComparisonLess(Node* a, Node* b)
{
    const int za = a->getLocalZOrder();
    const int zb = b->getLocalZOrder();
    return za < zb || (za == zb && a->_orderOfArrival < b->_orderOfArrival);
}

// Enumeration

namespace {

// Splits the pattern at every '/' and compiles each part once. False (with
// a log line) when a part is not a valid expression.
bool compileParts(const std::string& pattern, std::vector<std::regex>* parts)
{
    // "a/b" gives the parts "a" and "b". Each part must match a whole child name, because matching
    // uses regex_match.
    size_t start = 0;
    while (true) {
        const size_t slash = pattern.find('/', start);
        const std::string part = pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        try {
            // The std::regex constructor throws regex_error on bad syntax. The error is logged
            // once and the enumeration does nothing.
            parts->emplace_back(part, std::regex::ECMAScript);
        } catch (const std::regex_error& error) {
            log("Node::enumerateChildren: \"%s\" is not a valid pattern (%s); nothing matched", part.c_str(),
                error.what());
            return false;
        }
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// regex_match can also throw while matching, e.g. error_complexity or error_stack; *failed then
// makes every level of the walk stop.
bool matchName(const std::regex& expression, const std::string& name, bool* failed)
{
    try {
        return std::regex_match(name, expression);
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren: matching \"%s\" failed (%s)", name.c_str(), error.what());
        *failed = true;
        return false;
    }
}

} // namespace

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    // A leading "//" makes the pattern apply from every node of the subtree, not only from this
    // node. It needs at least one more character, so "//" alone stays a plain pattern.
    std::string pattern = name;
    bool recursive = false;
    if (pattern.size() > 2 && pattern.compare(0, 2, "//") == 0) {
        recursive = true;
        pattern.erase(0, 2);
    }
    // A trailing "/.." is removed and a level is put in front: "button/.." becomes
    // "[[:alnum:]]+/button", which matches nodes named button under any child whose whole name is
    // alphanumeric.
    if (pattern.size() > 3 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
        pattern.erase(pattern.size() - 3);
        pattern.insert(0, kParentPattern);
    }

    if (recursive)
        doEnumerateRecursive(this, pattern, callback);
    else
        doEnumerate(pattern, callback);
}

bool Node::doEnumerate(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    // The pattern is compiled once per call, and the compiled parts are shared by the whole walk.
    EnumeratePattern compiled;
    if (!compileParts(name, &compiled.parts))
        return false;
    bool failed = false;
    return enumerateParts(compiled, 0, callback, &failed);
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const
{
    EnumeratePattern compiled;
    if (!compileParts(name, &compiled.parts))
        return false;
    bool failed = false;
    return enumerateRecursive(node, compiled, callback, &failed);
}

// Depth-first over this node's children in list order. A child matching part i goes to the
// callback if that is the last part, or is searched for part i + 1. A callback returning true
// stops the walk, and true travels up. A match failure returns false at every level.
bool Node::enumerateParts(const EnumeratePattern& pattern, size_t part, const std::function<bool(Node*)>& callback,
                          bool* failed) const
{
    const bool last = part + 1 == pattern.parts.size();
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!matchName(pattern.parts[part], child->_name, failed)) {
            if (*failed)
                return false;
            continue;
        }
        if (last) {
            if (callback(child))
                return true;
        } else if (child->enumerateParts(pattern, part + 1, callback, failed)) {
            return true;
        }
        if (*failed)
            return false;
    }
    return false;
}

// The whole pattern is tried from node and then from each descendant, so a one-part pattern is
// tested against every node below the start. The starting node itself only serves as a parent,
// never as a candidate.
bool Node::enumerateRecursive(const Node* node, const EnumeratePattern& pattern,
                              const std::function<bool(Node*)>& callback, bool* failed) const
{
    if (node->enumerateParts(pattern, 0, callback, failed))
        return true;
    for (size_t i = 0; i < node->_children.size() && !*failed; ++i) {
        if (enumerateRecursive(node->_children.at(i), pattern, callback, failed))
            return true;
    }
    return false;
}

// Tag, name, user data

int Node::getTag() const
{
    return _tag;
}

void Node::setTag(int tag)
{
    _tag = tag;
}

std::string Node::getName() const
{
    return _name;
}

void Node::setName(const std::string& name)
{
    // The hash is recomputed with the name, which keeps getChildByName's shortcut valid.
    _name = name;
    _hashOfName = hashName(name);
}

void* Node::getUserData()
{
    return _userData;
}

const void* Node::getUserData() const
{
    return _userData;
}

void Node::setUserData(void* userData)
{
    _userData = userData;
}

Ref* Node::getUserObject()
{
    return _userObject;
}

const Ref* Node::getUserObject() const
{
    return _userObject;
}

void Node::setUserObject(Ref* userObject)
{
    // Retain comes before release, so passing the current object again cannot drop its count to
    // zero in between.
    if (userObject)
        userObject->retain();
    if (_userObject)
        _userObject->release();
    _userObject = userObject;
}

void Node::setGLProgram(GLProgram* glprogram)
{
    // The cache supplies the state for the program, and a null program clears the state.
    if (_glProgramState && _glProgramState->getGLProgram() == glprogram)
        return;
    setGLProgramState(glprogram ? GLProgramStateCache::getInstance()->getGLProgramState(glprogram) : nullptr);
}

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState)
        return;
    safeRelease(_glProgramState);
    _glProgramState = glProgramState;
    // The node retains the state it holds and binds itself to it.
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

// Running state

bool Node::isRunning() const
{
    return _running;
}

void Node::onEnter()
{
    if (_onEnterCallback)
        _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();

    // _isTransitionFinished stays false until onEnterTransitionDidFinish. Children enter before
    // this node resumes its own actions, schedules and listeners and reports itself running.
    _isTransitionFinished = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnter();

    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish()
{
    if (_onEnterTransitionDidFinishCallback)
        _onEnterTransitionDidFinishCallback();

    _isTransitionFinished = true;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    if (_onExitTransitionDidStartCallback)
        _onExitTransitionDidStartCallback();

    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();
}

void Node::onExit()
{
    if (_onExitCallback)
        _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();

    // This node pauses before its children exit, so the callback and components still see it as
    // running.
    pause();
    _running = false;

    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExit();
}

void Node::cleanup()
{
    // Cleanup stops rather than pauses: actions and schedules of this node and its whole subtree
    // are removed, but the children stay attached.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);

    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->cleanup();
}

// Drawing and visiting

void Node::draw()
{
    // Draws with the model-view matrix left by the last visit and treats the transform as dirty.
    draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer*, const Mat4&, uint32_t)
{
}

void Node::visit()
{
    // A copy: the visit pushes onto the stack the reference points into.
    const Mat4 parentTransform = _director->getMatrix(Director::MatrixStackType::MODELVIEW);
    visit(_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node skips its whole subtree, including the flag and matrix updates.
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The node's matrix sits on the Director's model-view stack while its subtree is visited, and
    // is popped at the end.
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();

    // After sorting, negative-z children draw behind the node and the rest in front: for z orders
    // -2, 0 and 3, the first is visited, then this node draws, then the other two.
    if (!_children.empty()) {
        sortAllChildren();
        // Indexed afresh: a draw may add or remove children.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->_localZOrder >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        // A node the visiting camera cannot see still visits its children, which are tested
        // against their own masks.
        if (visibleByCamera)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::visitingCamera;
    // With no camera every node passes; otherwise the camera's flag must share a bit with
    // _cameraMask.
    return !camera || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    // Without a parent there is no size to take the fraction of; the
    // position stays as it is until the node is visited under one.
    if (_usingNormalizedPosition && _parent
        && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& size = _parent->_contentSize;
        _position.x = _normalizedPosition.x * size.width;
        _position.y = _normalizedPosition.y * size.height;
        setTransformDirty();
        _normalizedPositionDirty = false;
    }

    // These dirty bits go to every child, so a parent's change rebuilds each descendant's
    // model-view matrix even when its local transform is clean.
    uint32_t flags = parentFlags;
    if (_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;

    if (flags & FLAGS_DIRTY_MASK)
        _modelViewTransform = transform(parentTransform);

    // Clearing the flags here means the next frame rebuilds only if a setter marks the node again.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

Mat4 Node::transform(const Mat4& parentTransform)
{
    return parentTransform * getNodeToParentTransform();
}

Scene* Node::getScene() const
{
    // Climbs to the root. The result is null when the root is not a Scene and when this node has
    // no parent, even if this node is itself a Scene.
    if (!_parent)
        return nullptr;
    const Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

Rect Node::getBoundingBox() const
{
    // The content rectangle, with its origin at zero, is carried into parent space by the 2D part
    // of the local transform.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return getNodeToParentAffineTransform().applyToRect(rect);
}

Rect Node::boundingBox() const
{
    return getBoundingBox();
}

// Event dispatcher, scheduler and actions

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    // A node always has a dispatcher: its z order and pause hooks call it.
    if (!dispatcher || dispatcher == _eventDispatcher)
        return;
    // Listeners on the old dispatcher are removed, not moved, so they must be registered again
    // with the new one.
    _eventDispatcher->removeEventListenersForTarget(this);
    dispatcher->retain();
    _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

EventDispatcher* Node::getEventDispatcher() const
{
    return _eventDispatcher;
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager)
        return;
    // Actions on the old manager are removed and not carried over.
    _actionManager->removeAllActionsFromTarget(this);
    if (actionManager)
        actionManager->retain();
    _actionManager->release();
    _actionManager = actionManager;
}

ActionManager* Node::getActionManager()
{
    return _actionManager;
}

const ActionManager* Node::getActionManager() const
{
    return _actionManager;
}

Action* Node::runAction(Action* action)
{
    // A node that is not running adds the action paused, and onEnter's resume starts it.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    // Callbacks scheduled on the old scheduler are dropped, not moved.
    _scheduler->unscheduleAllForTarget(this);
    if (scheduler)
        scheduler->retain();
    _scheduler->release();
    _scheduler = scheduler;
}

Scheduler* Node::getScheduler()
{
    return _scheduler;
}

const Scheduler* Node::getScheduler() const
{
    return _scheduler;
}

void Node::resume()
{
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::scheduleUpdate()
{
    // update is called every frame at priority 0 and starts paused while the node is not running.
    _scheduler->schedulePerFrame([this](float delta) { update(delta); }, this, 0, !_running);
}

void Node::update(float delta)
{
    if (_componentContainer && !_componentContainer->isEmpty()) {
        // A reference is held while the components update, so a component that removes this node
        // does not free it mid-call.
        retain();
        _componentContainer->update(delta);
        release();
    }
}

void Node::updateTransform()
{
    // Only passes the call down to the children; a plain node has nothing of its own to update.
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateTransform();
}

// Transforms

namespace {

AffineTransform affinePart(const Mat4& m)
{
    // Reads the column-major matrix: m[0] and m[1] are the x axis, m[4] and m[5] the y axis, m[12]
    // and m[13] the translation. Everything to do with z is dropped.
    return AffineTransform{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

} // namespace

const Mat4& Node::getNodeToParentTransform() const
{
    // The matrix is cached in _localTransform and rebuilt only after a setter calls
    // setTransformDirty.
    if (!_transformDirty)
        return _localTransform;

    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // Ignoring the anchor makes the position name the lower-left corner: with scale 1, no rotation
    // and an anchor of (20, 10) in points, position (100, 50) puts the corner at (100, 50) and the
    // anchor at (120, 60).
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    const Vec2 anchor(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    const bool hasAnchor = _anchorPointInPoints != Vec2::ZERO;
    // Without skew, the anchor offset is folded into x and y here. With skew, it is subtracted
    // after the shear instead, because the shear moves the anchor too.
    if (!needsSkew && hasAnchor) {
        x -= anchor.x;
        y -= anchor.y;
    }

    Mat4::createRotation(_rotationQuat, &_localTransform);

    // Unequal rotation skews turn the x and y axes by different angles.
    if (_rotationSkewX != _rotationSkewY) {
        const float rx = -(_rotationSkewX * kDegreesToRadians);
        const float ry = -(_rotationSkewY * kDegreesToRadians);
        const float cx = dcos(rx), sx = dsin(rx);
        const float cy = dcos(ry), sy = dsin(ry);
        float* m = _localTransform.m;
        for (int column : {0, 4, 8}) {
            const float m0 = m[column];
            const float m1 = m[column + 1];
            m[column] = cy * m0 - sx * m1;
            m[column + 1] = sy * m0 + cx * m1;
        }
    }

    // translation(x + anchor) x rotation x translation(-anchor), written out:
    // the rotation keeps its columns and takes the moved anchor as its
    // translation. No two full products per rebuilt transform.
    float* m = _localTransform.m;
    // Worked through: position (100, 50), anchor (20, 10) in points, scale 2, no rotation. anchor
    // becomes (40, 20), x and y become 60 and 30, so m[12] = -40 + 100 = 60 and m[13] = 30. The
    // corner sits at (60, 30), and the anchor, scaled to (40, 20), lands on (100, 50).
    m[12] = m[0] * -anchor.x + m[4] * -anchor.y + (x + anchor.x);
    m[13] = m[1] * -anchor.x + m[5] * -anchor.y + (y + anchor.y);
    m[14] = m[2] * -anchor.x + m[6] * -anchor.y + z;
    // Scaling the columns afterwards is the same as a scale matrix on the right; the anchor used
    // for the translation was already scaled.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    if (needsSkew) {
        Mat4 skew;
        // The shear factors are the tangents of the skew angles: m[1] carries the y skew and m[4]
        // the x skew.
        skew.m[1] = dtan(_skewY * kDegreesToRadians);
        skew.m[4] = dtan(_skewX * kDegreesToRadians);
        _localTransform = _localTransform * skew;
        // The shear has moved the anchor, so it is subtracted through the new axes to put it back
        // on the position.
        if (hasAnchor) {
            m[12] -= m[0] * _anchorPointInPoints.x + m[4] * _anchorPointInPoints.y;
            m[13] -= m[1] * _anchorPointInPoints.x + m[5] * _anchorPointInPoints.y;
        }
    }

    _transformDirty = false;
    return _localTransform;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t = getNodeToParentTransform();
    // Each ancestor's local transform is multiplied on the left, up to but not including ancestor.
    // A null or non-ancestor argument runs to the root.
    for (const Node* p = _parent; p && p != ancestor; p = p->_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return affinePart(getNodeToParentTransform());
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->_parent)
        t = AffineTransform::concat(t, p->getNodeToParentAffineTransform());
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The given matrix overrides the computed transform until a setter marks it dirty, which
    // rebuilds it from the node's properties.
    _localTransform = transform;
    _transformDirty = false;
    _transformUpdated = true;
}

AffineTransform Node::nodeToParentTransform() const
{
    return getNodeToParentAffineTransform();
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is cached separately and recomputed only when setTransformDirty has marked it
    // stale.
    if (_inverseDirty) {
        _localInverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _localInverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return affinePart(getParentToNodeTransform());
}

AffineTransform Node::parentToNodeTransform() const
{
    return getParentToNodeAffineTransform();
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

AffineTransform Node::nodeToWorldTransform() const
{
    return getNodeToWorldAffineTransform();
}

Mat4 Node::getWorldToNodeTransform() const
{
    // The chain is rebuilt and inverted on each call; no cache covers the parents.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return getNodeToWorldAffineTransform().invert();
}

AffineTransform Node::worldToNodeTransform() const
{
    return getWorldToNodeAffineTransform();
}

// Components

bool Node::addComponent(Component* component)
{
    // The container is created on first use, and scheduling update is what makes the components
    // receive per-frame calls.
    if (!_componentContainer)
        _componentContainer = new ComponentContainer(this);
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(Component* component)
{
    if (!_componentContainer || !component)
        return false;
    return _componentContainer->remove(component->getName());
}

bool Node::removeComponent(const std::string& name)
{
    if (!_componentContainer)
        return false;
    return _componentContainer->remove(name);
}

void Node::removeAllComponents()
{
    if (!_componentContainer)
        return;
    _componentContainer->removeAll();
    // Once the components are gone, the per-frame update is unscheduled.
    _scheduler->unscheduleUpdate(this);
}

// Colour and opacity

uint8_t Node::getOpacity() const
{
    return _realOpacity;
}

uint8_t Node::getDisplayedOpacity() const
{
    return _displayedOpacity;
}

void Node::setOpacity(uint8_t opacity)
{
    // The real and displayed values start equal. The cascade then scales the displayed value by
    // the parent's displayed opacity and passes it on.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = scaleChannel(_realOpacity, parentOpacity);
    updateColor();
    // With cascading on, each child's displayed value becomes its own real value times this node's
    // displayed value over 255.
    if (_cascadeOpacityEnabled) {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedOpacity(_displayedOpacity);
    }
}

bool Node::isCascadeOpacityEnabled() const
{
    return _cascadeOpacityEnabled;
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (enabled == _cascadeOpacityEnabled)
        return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    // A parent value of 255 leaves each child's displayed opacity at its own real value, removing
    // this node's influence.
    _displayedOpacity = _realOpacity;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedOpacity(255);
}

const Color3B& Node::getColor() const
{
    return _realColor;
}

const Color3B& Node::getDisplayedColor() const
{
    return _displayedColor;
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = scaleChannel(_realColor.r, parentColor.r);
    _displayedColor.g = scaleChannel(_realColor.g, parentColor.g);
    _displayedColor.b = scaleChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedColor(_displayedColor);
    }
}

bool Node::isCascadeColorEnabled() const
{
    return _cascadeColorEnabled;
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (enabled == _cascadeColorEnabled)
        return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // White leaves each child's displayed colour equal to its own real colour.
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedColor(Color3B::WHITE);
}

void Node::setOpacityModifyRGB(bool)
{
}

bool Node::isOpacityModifyRGB() const
{
    return false;
}

// Called after every displayed colour or opacity change; a plain node has nothing to refresh.
void Node::updateColor()
{
}

void Node::setCameraMask(uint16_t mask, bool applyChildren)
{
    // With applyChildren set, the mask is written through the whole subtree.
    _cameraMask = mask;
    if (applyChildren) {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->setCameraMask(mask, applyChildren);
    }
}

bool Node::init()
{
    return true;
}

// Casts a ray through the window point into node space and intersects it with the rectangle's
// plane at z = 0. The result is true when the hit lies inside the rectangle, edges included. A
// missing camera and a zero, negative or NaN size give false.
bool isScreenPointInRect(const Vec2& pt, Camera* camera, const Mat4& worldToNode, const Rect& rect)
{
    if (!camera || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f))
        return false;

    // The ray through the window point, from the near to the far plane, in node space.
    Vec3 nearPoint = camera->unproject(Vec3(pt.x, pt.y, -1.0f));
    Vec3 farPoint = camera->unproject(Vec3(pt.x, pt.y, 1.0f));
    worldToNode.transformPoint(&nearPoint);
    worldToNode.transformPoint(&farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    Vec3::cross(b, c, &normal);

    const float d = normal.dot(direction);
    // A ray parallel to the rectangle's plane never meets it.
    if (d == 0.0f)
        return false;
    // t is the fraction of the near-to-far segment at which the ray crosses the plane: near at z =
    // 1 and far at z = -1 give t = 0.5.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / d;
    const Vec3 hit = nearPoint + direction * t;
    return rect.origin.x <= hit.x && hit.x <= rect.origin.x + rect.size.width && rect.origin.y <= hit.y
        && hit.y <= rect.origin.y + rect.size.height;
}

} // namespace engine
