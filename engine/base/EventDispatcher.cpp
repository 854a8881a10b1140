/*
 * Files event listeners by listener id, each id with a scene-graph side (priority 0, bound to a
 * node) and a fixed-priority side, and delivers events in three phases. Negative fixed priorities
 * come first, then scene-graph listeners from the last drawn node back, then positive fixed
 * priorities. Sorting is lazy: adds, removals and node resumes mark an id dirty, and each dispatch
 * re-sorts that id just before delivering. While a dispatch runs, lists never shrink or grow:
 * removals only unregister and adds are queued, and updateListeners, at the outermost level,
 * sweeps and files them. Touches take their own path, where one-by-one listeners claim and may
 * swallow touches before all-at-once listeners get the rest.
 */
#include "engine/base/EventDispatcher.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

namespace {

// Room reserved when a list side is created, and for the add queue.
constexpr size_t kListenerVectorCapacity = 100;
constexpr size_t kToAddCapacity = 50;

// Listener id for focus events; no focus listener class is involved here.
const char* const kFocusListenerId = "__cc_focus_event";

// Reserved ids whose listeners survive removeAllEventListeners. Nothing in
// the program dispatches them.
const char* const kInternalCustomListenerIds[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// Counts the dispatches in progress, also on early returns.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count)
        : _count(count)
    {
        // A callback that dispatches again raises the count above 1; only the outermost level
        // (count 1) sweeps in updateListeners.
        ++_count;
    }
    ~DispatchGuard() { --_count; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

bool isEligible(const EventListener* listener)
{
    // The registered check skips listeners removed earlier in the same dispatch, which stay in the
    // vectors until the sweep.
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

Scene* runningScene()
{
    // getInstanceIfExists, so dispatching never creates a director; null without a director or
    // without a running scene.
    Director* director = Director::getInstanceIfExists();
    return director ? director->getRunningScene() : nullptr;
}

// Offers the event to listeners[from, to); true once one of them stops it.
// Indexes stay valid: removals during a dispatch only unregister.
bool offerInOrder(const std::vector<EventListener*>& listeners, size_t from, size_t to,
                  const std::function<bool(EventListener*)>& onEvent)
{
    for (size_t i = from; i < to; ++i) {
        EventListener* listener = listeners[i];
        // The first callback that reports a stop ends the offer; later indexes are not visited.
        if (isEligible(listener) && onEvent(listener))
            return true;
    }
    return false;
}

// The front camera first: cameras draw in list order, the last on top.
// A node seen by several cameras hears the event once per camera.
bool offerThroughCameras(const std::vector<EventListener*>& sceneGraphListeners,
                         const std::function<bool(EventListener*)>& onEvent)
{
    Scene* scene = runningScene();
    // Without a running scene no camera exists, so scene-graph listeners get nothing on this path.
    if (!scene)
        return false;
    // Eligibility is checked once, before any camera, so the same set is offered to every camera.
    std::vector<EventListener*> eligible;
    eligible.reserve(sceneGraphListeners.size());
    for (EventListener* listener : sceneGraphListeners) {
        if (isEligible(listener))
            eligible.push_back(listener);
    }
    // Held by value, so the loop works on its own copy of the camera list.
    const std::vector<Camera*> cameras = scene->getCameras();
    bool stopped = false;
    for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
        if (!(*camera)->isVisible())
            continue;
        // Callbacks can read which camera is offering through Camera::visitingCamera; it is reset
        // to null after the loop, also after a stop.
        Camera::visitingCamera = *camera;
        const uint16_t cameraFlag = (*camera)->getCameraFlag();
        for (EventListener* listener : eligible) {
            Node* node = listener->getAssociatedNode();
            // A node the camera does not see is skipped, e.g. mask 0b0011 and flag 0b0100 give 0.
            if (!node || (node->getCameraMask() & cameraFlag) == 0)
                continue;
            if (onEvent(listener)) {
                stopped = true;
                break;
            }
        }
    }
    Camera::visitingCamera = nullptr;
    return stopped;
}

} // namespace

// EventListenerVector

EventDispatcher::EventListenerVector::EventListenerVector() = default;

EventDispatcher::EventListenerVector::~EventListenerVector() = default;

bool EventDispatcher::EventListenerVector::empty() const
{
    // A side that was never created or has been cleared counts as empty.
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 marks a scene-graph listener; any other value goes to the fixed side. A side is
    // created only when its first listener arrives.
    std::unique_ptr<std::vector<EventListener*>>& side =
        listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!side) {
        side = std::make_unique<std::vector<EventListener*>>();
        side->reserve(kListenerVectorCapacity);
    }
    side->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    // Freeing the vector makes the getter return null, which every user here checks before use.
    _sceneGraphListeners.reset();
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    _fixedListeners.reset();
}

void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedListeners();
}

// EventDispatcher

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(kToAddCapacity);
    // These ids keep their listeners through removeAllEventListeners.
    for (const char* id : kInternalCustomListenerIds)
        _internalCustomListenerIDs.insert(id);
}

EventDispatcher::~EventDispatcher()
{
    // Internal ids no longer protect anything: every listener is released.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

std::string EventDispatcher::getListenerIdForEvent(Event* event)
{
    // Touch events and any type not listed get the empty string; dispatchEvent sends touches to
    // dispatchTouchEvent before asking for an id.
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return kFocusListenerId;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    default:
        return std::string();
    }
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const std::string& listenerID) const
{
    auto it = _listenerMap.find(listenerID);
    // Null when the id was never used or its entry was dropped once empty.
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

// Registration

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    // A listener that fails its own checkAvailable is dropped here without a log.
    if (!listener->checkAvailable())
        return;

    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    // Marked registered before filing or queuing, so a removal before the queue is flushed can
    // find and cancel it.
    listener->setRegistered(true);
    addOrQueue(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener)
        return;
    // 0 would file the listener among the scene-graph ones without a node.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable())
        return;

    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Fixed listeners have no node, so pausing or resuming by target never reaches them; they
    // start unpaused.
    listener->setPaused(false);
    addOrQueue(listener);
}

void EventDispatcher::addOrQueue(EventListener* listener)
{
    // During a dispatch the listener is only queued, so the vectors being walked keep their size
    // and order; updateListeners files it after the outermost dispatch.
    if (_inDispatch == 0)
        addEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    // The dispatcher's own reference, taken whether the listener is filed or queued; removal gives
    // it back.
    listener->retain();
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    const std::string& listenerID = listener->getListenerID();
    // operator[] creates the entry for an id seen for the first time.
    std::unique_ptr<EventListenerVector>& listeners = _listenerMap[listenerID];
    if (!listeners)
        listeners = std::make_unique<EventListenerVector>();
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // A node that is already running gets its listeners unpaused and is marked dirty;
        // otherwise their paused flag is left as it is.
        if (node->isRunning())
            resumeEventListenersForTarget(node);
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // A node may carry several listeners; the map holds only nodes with at least one, which
    // visitTarget and setDirtyForNode rely on.
    std::unique_ptr<std::vector<EventListener*>>& listeners = _nodeListenersMap[node];
    if (!listeners)
        listeners = std::make_unique<std::vector<EventListener*>>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end())
        return;
    std::vector<EventListener*>& listeners = *it->second;
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
    // An emptied node entry is erased, keeping that rule.
    if (listeners.empty())
        _nodeListenersMap.erase(it);
}

// Removal

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener)
        return;

    bool isFound = false;
    // Reference trace for a listener at count 2 (creator and dispatcher). Outside a dispatch:
    // retain 3, erase release 2, own release 1. During one: retain 3, own release 2, and the sweep
    // later brings it to 1.
    auto removeListenerInVector = [this, listener, &isFound](std::vector<EventListener*>* listeners) {
        if (!listeners)
            return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end())
            return;
        listener->retain();
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // During a dispatch the vector keeps it, unregistered, until the sweep.
        if (_inDispatch == 0) {
            listeners->erase(it);
            listener->release();
        }
        isFound = true;
    };

    // Every entry is searched, not only this id's, and the search ends at the first hit.
    const std::string listenerID = listener->getListenerID();
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second.get();
        removeListenerInVector(listeners->getSceneGraphPriorityListeners());
        // The scene-graph side is searched first; the fixed side only if the listener was not
        // there.
        if (isFound) {
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        } else {
            removeListenerInVector(listeners->getFixedPriorityListeners());
            if (isFound)
                setDirty(listenerID, FIXED_PRIORITY);
        }

        // During a dispatch the vector still holds the unregistered listener, so the entry stays
        // until updateListeners drops it.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }

        if (isFound) {
            // The dispatcher's own reference.
            listener->release();
            return;
        }
    }

    // Not filed yet: a queued listener is cancelled and the reference taken at queuing is
    // released.
    auto queued = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (queued != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(queued);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    // The node's sort rank and pending dirty mark are dropped.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // Removal shrinks (and may drop) the node's own list.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    // Queued listeners for the node are cancelled as well, or they would be filed after the node's
    // removal.
    for (auto queued = _toAddedListeners.begin(); queued != _toAddedListeners.end();) {
        EventListener* listener = *queued;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            queued = _toAddedListeners.erase(queued);
            listener->release();
        } else {
            ++queued;
        }
    }

    if (recursive) {
        // Children are walked through the same call, each with its own queued and filed listeners.
        for (Node* child : target->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const std::string& id)
{
    // The caller's string may belong to a listener released below.
    const std::string listenerID = id;

    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second.get();
        auto removeAllListenersInVector = [this](std::vector<EventListener*>* vector) {
            if (!vector)
                return;
            for (auto entry = vector->begin(); entry != vector->end();) {
                EventListener* listener = *entry;
                // Unregistered first, so a running dispatch skips the listener even though it
                // stays in the vector.
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // Outside a dispatch the entry and its reference go now; during one the sweep does
                // it.
                if (_inDispatch == 0) {
                    entry = vector->erase(entry);
                    listener->release();
                } else {
                    ++entry;
                }
            }
        };
        removeAllListenersInVector(listeners->getSceneGraphPriorityListeners());
        removeAllListenersInVector(listeners->getFixedPriorityListeners());

        // The dirty flag is dropped even during a dispatch; a later add for this id sets it again.
        _priorityDirtyFlagMap.erase(listenerID);

        // During a dispatch the emptied entry stays for updateListeners, which erases it once both
        // sides are empty.
        if (_inDispatch == 0) {
            listeners->clear();
            _listenerMap.erase(it);
        }
    }

    // Queued listeners of the same id are cancelled too.
    for (auto queued = _toAddedListeners.begin(); queued != _toAddedListeners.end();) {
        EventListener* listener = *queued;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            queued = _toAddedListeners.erase(queued);
            listener->release();
        } else {
            ++queued;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The ids are copied first because each removal erases map entries this loop would otherwise
    // walk.
    std::vector<std::string> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        // Internal ids keep their entries and listeners; their presence stops the final clear.
        if (_internalCustomListenerIDs.count(entry.first))
            cleanMap = false;
        else
            types.push_back(entry.first);
    }

    for (const std::string& type : types)
        removeEventListenersForListenerID(type);

    if (_inDispatch == 0 && cleanMap)
        _listenerMap.clear();
}

// Pausing and order

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // Paused listeners stay filed; isEligible skips them until a resume.
        for (EventListener* listener : *it->second)
            listener->setPaused(true);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren())
            pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second)
            listener->setPaused(false);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(false);
    }
    // Marks the node and every descendant with listeners, so their ids are re-sorted before the
    // next dispatch.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren())
            resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    // Only nodes with listeners are recorded, but the whole subtree is walked.
    if (_nodeListenersMap.count(node))
        _dirtyNodes.insert(node);
    for (Node* child : node->getChildren())
        setDirtyForNode(child);
}

void EventDispatcher::setDirty(const std::string& listenerID, DirtyFlag flag)
{
    // Flags accumulate: a fixed change followed by a scene-graph change leaves both bits set, and
    // sortEventListeners then does both sorts.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    // Called at the start of every dispatch, this turns node marks into id flags; each listener of
    // a dirty node dirties its own id.
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end())
            continue;
        for (EventListener* listener : *it->second)
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const std::string& listenerID)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == NONE)
        return;
    const int dirtyFlag = it->second;
    // Cleared before sorting; a postponed sort sets it again below.
    it->second = NONE;

    if (dirtyFlag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);

    if (dirtyFlag & SCENE_GRAPH_PRIORITY) {
        if (Scene* root = runningScene())
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        else
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY;
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    if (!fixedListeners)
        return;

    // Ascending priority; std::sort is not stable, so equal priorities may come in any order.
    std::sort(fixedListeners->begin(), fixedListeners->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });

    // Counts the negative priorities, e.g. -5, -1, 2, 10 gives 2: indexes 0 and 1 run before the
    // scene-graph listeners, 2 and 3 after.
    size_t negatives = 0;
    while (negatives < fixedListeners->size() && (*fixedListeners)[negatives]->getFixedPriority() < 0)
        ++negatives;
    listeners->setGt0Index(negatives);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraphListeners)
        return;

    // Ranks are rebuilt from scratch by a full walk of the running scene for each id sorted.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Nodes drawn later come first; nodes the walk did not reach come last.
    std::sort(sceneGraphListeners->begin(), sceneGraphListeners->end(),
              [this](const EventListener* a, const EventListener* b) {
                  // Higher rank first. E.g. ranks A=1, B=2: B's listeners hear first. An unreached
                  // node gets 0, below every assigned rank, which starts at 1.
                  return nodePriority(a->getAssociatedNode()) > nodePriority(b->getAssociatedNode());
              });
}

int EventDispatcher::nodePriority(Node* node) const
{
    auto it = _nodePriorityMap.find(node);
    return it == _nodePriorityMap.end() ? 0 : it->second;
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // Children are sorted first, so the negative local z children the loop below takes come before
    // the rest.
    node->sortAllChildren();
    Vector<Node*>& children = node->getChildren();
    const size_t childrenCount = children.size();
    const bool hasListeners = _nodeListenersMap.count(node) != 0;

    if (childrenCount > 0) {
        size_t i = 0;
        // Children behind the node, then the node, then the others: drawing order.
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            // Stops at the first child with local z 0 or more; the node takes its place between
            // the two groups.
            if (child && child->getLocalZOrder() < 0)
                visitTarget(child, false);
            else
                break;
        }
        // Nodes with listeners are grouped by global z, in walk order within a group.
        if (hasListeners)
            _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
        for (; i < childrenCount; ++i) {
            if (Node* child = children.at(i))
                visitTarget(child, false);
        }
    } else if (hasListeners) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }

    // Only the root call assigns ranks: global z groups in ascending order, walk order inside
    // each. E.g. P (0, walked first), Q (0), R (-1) give R=1, P=2, Q=3, so Q's listeners hear
    // first.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap)
            globalZOrders.push_back(entry.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());

        for (float globalZOrder : globalZOrders) {
            for (Node* target : _globalZOrderNodeMap[globalZOrder])
                _nodePriorityMap[target] = ++_nodePriorityIndex;
        }
        // Emptied so the next walk starts without stale groups.
        _globalZOrderNodeMap.clear();
    }
}

// Dispatching

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // Lives on this stack frame: listeners must not keep it after the call.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event)
{
    // A disabled dispatcher drops every event, including touches.
    if (!_isEnabled || !event)
        return;

    // Done before the guard, so node marks become id flags before this id is sorted.
    updateDirtyFlagForSceneGraph();

    // The count stays raised until return, so every add or removal made by a callback is deferred,
    // even on early returns.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const std::string listenerID = getListenerIdForEvent(event);
    sortEventListeners(listenerID);

    if (EventListenerVector* listeners = getListeners(listenerID)) {
        auto onEvent = [event](EventListener* listener) {
            // The target is the listener's node, null for fixed-priority listeners.
            event->setCurrentTarget(listener->getAssociatedNode());
            if (const std::function<void(Event*)>& callback = listener->getOnEvent())
                callback(event);
            return event->isStopped();
        };
        // Only mouse events go through the cameras; other events walk the scene-graph side in
        // sorted order.
        dispatchEventToListeners(listeners, onEvent, event->getType() == Event::Type::MOUSE);
    }

    // Runs also after a stop, since dispatchEventToListeners just returns.
    updateListeners(event);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent, bool byCamera)
{
    // Only pointers to the two vectors are used after a callback: a sweep
    // after a stop may delete the listener vector itself.
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    // Clamped because the index comes from the last fixed sort and the list may have shrunk since:
    // index 3 with 2 listeners gives 2.
    const size_t negatives = fixedListeners ? std::min(listeners->getGt0Index(), fixedListeners->size()) : 0;

    // Negative fixed priorities; a stop here skips both later phases.
    if (fixedListeners && offerInOrder(*fixedListeners, 0, negatives, onEvent))
        return;

    if (sceneGraphListeners) {
        const bool stopped = byCamera ? offerThroughCameras(*sceneGraphListeners, onEvent)
                                      : offerInOrder(*sceneGraphListeners, 0, sceneGraphListeners->size(), onEvent);
        if (stopped)
            return;
    }

    // Positive fixed priorities, last.
    if (fixedListeners)
        offerInOrder(*fixedListeners, negatives, fixedListeners->size(), onEvent);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    const std::string& oneByOneID = EventListenerTouchOneByOne::LISTENER_ID;
    const std::string& allAtOnceID = EventListenerTouchAllAtOnce::LISTENER_ID;
    sortEventListeners(oneByOneID);
    // Both touch ids are sorted, since either side may receive this event.
    sortEventListeners(allAtOnceID);

    EventListenerVector* oneByOneListeners = getListeners(oneByOneID);
    EventListenerVector* allAtOnceListeners = getListeners(allAtOnceID);
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Swallowed touches leave the set the all-at-once listeners get.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    // The set as it came in; each of these touches is offered in turn even after others were
    // swallowed.
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    const EventTouch::EventCode eventCode = event->getEventCode();

    if (oneByOneListeners) {
        // Position of the current touch in mutableTouches. E.g. a, b, c with b swallowed: at b the
        // cursor is 1, b is erased leaving a, c, the cursor stays, and c is found at 1.
        size_t cursor = 0;
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;

            auto onTouchEvent = [&](EventListener* base) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                // A listener removed by an earlier callback of this dispatch is skipped, since the
                // camera path checks eligibility only once.
                if (!listener->isRegistered())
                    return false;

                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimed = listener->getClaimedTouches();
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The claim is kept only if the callback did not remove its own listener.
                        if (isClaimed && listener->isRegistered())
                            claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    isClaimed = true;
                    switch (eventCode) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved)
                            listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                    case EventTouch::EventCode::CANCELLED: {
                        const auto& callback = eventCode == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                                        : listener->onTouchCancelled;
                        if (callback)
                            callback(touch, event);
                        // The claim ends with the touch, unless the callback removed the listener.
                        if (listener->isRegistered()) {
                            auto found = std::find(claimed.begin(), claimed.end(), touch);
                            if (found != claimed.end())
                                claimed.erase(found);
                        }
                        break;
                    }
                    default:
                        break;
                    }
                }

                // A stop sweeps at once and ends the whole touch dispatch, for this and every
                // remaining touch.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }

                // A swallowed touch goes to no later listener, and is dropped from the all-at-once
                // set when that set is in use.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    // Returning true ends the offer for this touch even when no set needs
                    // changing.
                    return true;
                }
                return false;
            };

            dispatchEventToListeners(oneByOneListeners, onTouchEvent, true);
            if (event->isStopped())
                return;
            if (!isSwallowed)
                ++cursor;
        }
    }

    // If every touch was swallowed, the all-at-once listeners are not called.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* base) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!listener->isRegistered())
                return false;

            event->setCurrentTarget(listener->getAssociatedNode());

            // Only the four known codes choose a callback; any other leaves it null.
            const std::function<void(const std::vector<Touch*>&, Event*)>* callback = nullptr;
            switch (eventCode) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            }
            // Both the slot and the function it holds must be set.
            if (callback && *callback)
                (*callback)(mutableTouches, event);

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };

        // All remaining touches go to each listener at once, through the cameras.
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent, true);
        if (event->isStopped())
            return;
    }

    updateListeners(event);
}

void EventDispatcher::updateListeners(Event* event)
{
    // Nested dispatches return here; only the outermost one sweeps, once no list is being walked
    // below it.
    if (_inDispatch != 1)
        return;

    // Only the event's own id (both touch ids for touches) is swept of unregistered listeners;
    // each one swept gives back one reference.
    auto sweep = [this](const std::string& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners)
            return;

        auto sweepVector = [](std::vector<EventListener*>* vector) {
            if (!vector)
                return;
            for (auto it = vector->begin(); it != vector->end();) {
                EventListener* listener = *it;
                if (!listener->isRegistered()) {
                    it = vector->erase(it);
                    listener->release();
                } else {
                    ++it;
                }
            }
        };

        sweepVector(listeners->getSceneGraphPriorityListeners());
        // An emptied side is freed, so the getters return null and empty() sees it.
        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty())
            listeners->clearSceneGraphListeners();
        sweepVector(listeners->getFixedPriorityListeners());
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty())
            listeners->clearFixedListeners();
    };

    if (event->getType() == Event::Type::TOUCH) {
        sweep(EventListenerTouchOneByOne::LISTENER_ID);
        sweep(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        sweep(getListenerIdForEvent(event));
    }

    // Entries emptied during the dispatch, of any id, are dropped along with their dirty flags.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        // Their reference was taken when they were queued.
        std::vector<EventListener*> queued;
        // Swapping empties the queue before filing; the reserve restores room the swap moved to
        // the local vector.
        queued.swap(_toAddedListeners);
        _toAddedListeners.reserve(kToAddCapacity);
        for (EventListener* listener : queued)
            addEventListener(listener);
    }
}

} // namespace engine
