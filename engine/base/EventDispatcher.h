#pragma once

#include "engine/base/EventListener.h"
#include "engine/base/Ref.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Event;
class EventTouch;
class Node;

// Delivers every event to the listeners registered for its listener id:
// first the fixed priorities below 0 (ascending), then the scene-graph
// listeners front to back, then the fixed priorities above 0, until one
// stops the event. Additions during a dispatch wait for its end; removals
// during a dispatch only unregister, and the outermost dispatch sweeps them.
// Holds one reference on every listener it keeps. Disabled until the
// director gets its GL view. Main thread only.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Ignored unless the listener passes checkAvailable. The listener stays
    // paused until the node runs.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // The priority must not be 0 (0 marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const std::string& listenerID);
    // Listeners of the reserved internal ids stay.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // The node's and its descendants' listeners are re-sorted at the next dispatch.
    void setDirtyForNode(Node* node);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    // Keyboard, acceleration, mouse and focus ids, a custom event's name;
    // empty for touch and game-controller events.
    static std::string getListenerIdForEvent(Event* event);

protected:
    // The listeners of one id: fixed priorities and scene-graph ones apart.
    class EventListenerVector {
    public:
        EventListenerVector();
        ~EventListenerVector();

        bool empty() const;
        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners.get(); }
        // How many fixed listeners have a negative priority (after a sort).
        size_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(size_t index) { _gt0Index = index; }

    private:
        std::unique_ptr<std::vector<EventListener*>> _fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> _sceneGraphListeners;
        size_t _gt0Index = 0;
    };

    enum DirtyFlag : int {
        NONE = 0,
        FIXED_PRIORITY = 1,
        SCENE_GRAPH_PRIORITY = 2,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // Files the listener at once (no dispatch is running).
    void addEventListener(EventListener* listener);
    void addOrQueue(EventListener* listener);
    EventListenerVector* getListeners(const std::string& listenerID) const;
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);

    void updateDirtyFlagForSceneGraph();
    void setDirty(const std::string& listenerID, DirtyFlag flag);
    void sortEventListeners(const std::string& listenerID);
    void sortEventListenersOfFixedPriority(const std::string& listenerID);
    void sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    int nodePriority(Node* node) const;

    void dispatchTouchEvent(EventTouch* event);
    // Negative fixed, scene graph, positive fixed; mouse and touch events
    // reach the scene-graph listeners camera by camera.
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent,
                                  bool byCamera);
    // Sweeps unregistered listeners and files the queued ones; outermost dispatch only.
    void updateListeners(Event* event);

    std::unordered_map<std::string, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<std::string, int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace engine
