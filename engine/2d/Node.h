#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/renderer/Color3B.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;

// Base of everything in the scene graph: an ordered list of retained
// children, the local transform built from position, anchor, rotation,
// scale and skew, the running state that follows membership in the running
// scene, the node's hooks into the director's scheduler, action manager and
// event dispatcher, and the visit that turns the tree into render commands.
// Main thread only.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Visit flags passed down the tree.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 2;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    // Arrival numbers of addChild and reorderChild, the tie-break of the sort.
    static int32_t s_globalOrderOfArrival;

    ~Node() override;

    virtual std::string getDescription() const;

    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder);
    // Stores the value only: no reorder in the parent.
    virtual void storeLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const;
    virtual int getZOrder() const;
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const;

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const;
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const;
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const;
    // x and y only; z keeps its value.
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScale(float scale);
    virtual float getScale() const;

    virtual void setPosition(float x, float y);
    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size, applied when the node is visited.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual void getPosition(float* x, float* y) const;
    virtual const Vec2& getPosition() const;
    virtual const Vec2& getNormalizedPosition() const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const;
    virtual void setPositionY(float y);
    virtual float getPositionY() const;
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ);
    virtual float getPositionZ() const;
    virtual float getVertexZ() const;

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const;
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const;

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const;
    virtual const Vec2& getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible() const;

    // Degrees, clockwise on screen.
    virtual void setRotation(float rotation);
    virtual float getRotation() const;
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const;
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX);
    virtual float getRotationSkewX() const;
    virtual float getRotationX() const;
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY);
    virtual float getRotationSkewY() const;
    virtual float getRotationY() const;

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const;

    // The child must not be null and must have no parent; such a request is
    // refused with a log line (and an assertion in debug builds).
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback for every child whose name matches the pattern
    // until it returns true. "//" in front searches the whole subtree, a
    // '/' descends one level, "/.." at the end applies the pattern below
    // children with alphanumeric names. Each part is an ECMAScript regular
    // expression matched against the whole name; an invalid one is logged
    // and matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren();
    virtual const Vector<Node*>& getChildren() const;
    virtual size_t getChildrenCount() const;

    virtual void setParent(Node* parent);
    virtual Node* getParent();
    virtual const Node* getParent() const;

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // The child must belong to this node; another node is refused with a
    // log line (and an assertion in debug builds).
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual std::string getName() const;
    virtual void setName(const std::string& name);
    virtual void* getUserData();
    virtual const void* getUserData() const;
    virtual void setUserData(void* userData);
    virtual Ref* getUserObject();
    virtual const Ref* getUserObject() const;
    virtual void setUserObject(Ref* userObject);
    // Takes the shared program state of the program (nothing when the held
    // state is already that program's); null drops the state.
    virtual void setGLProgram(GLProgram* glprogram);
    // Retained and bound to this node.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    virtual bool isRunning() const;
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the node's actions and scheduled callbacks, then the children's.
    virtual void cleanup();

    // draw(director's renderer, model-view, FLAGS_TRANSFORM_DIRTY).
    virtual void draw();
    // Drawable nodes queue their render commands here; nothing in Node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // For nodes outside any scene: visits with the director's renderer and
    // the top of its model-view stack, forcing the model-view to be rebuilt.
    virtual void visit();
    // Children with a negative local z first, then the node's own draw (when
    // the visiting camera sees it), then the other children. A hidden node
    // skips its whole subtree.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);

    // The scene at the root of the parent chain, or null.
    virtual Scene* getScene() const;

    // The content rectangle in the parent's space (bounds of its corners).
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const;

    // Moving to another dispatcher drops the node's listeners on the old one.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const;
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager();
    virtual const ActionManager* getActionManager() const;
    // Added paused while the node is not running.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler();
    virtual const Scheduler* getScheduler() const;
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);
    virtual void updateTransform();

    // Up the parent chain to (not including) the ancestor; null: to the world.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    // Cached until the transform is marked dirty.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Replaces the computed transform until the next change marks it dirty.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const;
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const;

    // False when a component of the same name is already attached.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual void removeAllComponents();

    virtual uint8_t getOpacity() const;
    virtual uint8_t getDisplayedOpacity() const;
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const;
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const;
    virtual const Color3B& getDisplayedColor() const;
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const;
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool value);
    virtual bool isOpacityModifyRGB() const;

    virtual void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return _cameraMask; }

    virtual bool init();

    // Registers update(delta) with the scheduler at priority 0, paused while
    // the node is not running.
    void scheduleUpdate();

    // Lower local z first, then the earlier arrival.
    static bool nodeComparisonLess(Node* a, Node* b);

    // Hooks run first by the operation of the same name.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }

    int32_t getOrderOfArrival() const { return _orderOfArrival; }

    // The parent's model-view times this node's transform, as of the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

protected:
    // Captures the director and retains its scheduler, action manager and
    // event dispatcher.
    Node();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Drawable nodes push the displayed colour and opacity into their vertices.
    virtual void updateColor();

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, size_t index, bool doCleanup);
    bool doEnumerate(const std::string& name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;

    // Marks the local transform and its inverse for rebuilding.
    void setTransformDirty();
    // Applies a normalized position, rebuilds the model-view when the merged
    // flags say so, and returns the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // parentTransform x the node-to-parent transform.
    Mat4 transform(const Mat4& parentTransform);
    // True without a visiting camera, or when its flag shares a bit with the mask.
    bool isVisitableByVisitingCamera() const;
    void updateRotationQuat();
    void updateRotation3D();

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationSkewX = 0.0f;
    float _rotationSkewY = 0.0f;
    Quaternion _rotationQuat;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;

    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;

    float _skewX = 0.0f;
    float _skewY = 0.0f;

    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;

    Mat4 _modelViewTransform;
    // Caches of the const getters.
    mutable Mat4 _localTransform;
    mutable bool _transformDirty = true;
    mutable Mat4 _localInverse;
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    Node* _parent = nullptr; // not retained
    Director* _director = nullptr;

    int _tag = INVALID_TAG;
    std::string _name;
    uint32_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    GLProgramState* _glProgramState = nullptr;

    int32_t _orderOfArrival = 0;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    ComponentContainer* _componentContainer = nullptr;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    uint16_t _cameraMask = 1;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    // Compiled search parts of one enumerateChildren call.
    struct EnumeratePattern;
    bool enumerateParts(const EnumeratePattern& pattern, size_t part, const std::function<bool(Node*)>& callback,
                        bool* failed) const;
    bool enumerateRecursive(const Node* node, const EnumeratePattern& pattern,
                            const std::function<bool(Node*)>& callback, bool* failed) const;
};

// Whether the window point pt (origin bottom left) seen through the camera
// hits rect in the space that worldToNode maps into: the ray through the
// point meets the rectangle's plane inside it, edges included. False without
// a camera or for a rectangle without area.
bool isScreenPointInRect(const Vec2& pt, Camera* camera, const Mat4& worldToNode, const Rect& rect);

} // namespace engine
