#pragma once

#include "game/model/Observers.h"

#include <cstdint>
#include <memory>

class Entity;
class Interface;
class ObsEntCnt;

// The one container entity (a shop, storage or robot house) the player is
// attached to, with the request and confirmation protocol around it. Screens
// observe the container rather than the entity: events 42 attached, 43
// detached, 44 detach requested, 45 attachment refused, 46 detachment
// refused, and the attached entity's own events relayed.
class Container : public Observers {
public:
    enum State : int32_t {
        kRequested = 0,
        kAttached = 1,
        kDetachRequested = 2,
        kNone = 3,
    };

    explicit Container(Interface& owner);
    // Tells the observers (event 0), then drops the watcher.
    ~Container() override;

    // Asks the server to attach the player to the entity. While another
    // attachment is requested, held or being ended, the entity is kept as
    // the pending one instead.
    void RequestAttach(Entity* entity, int32_t argument);
    // Asks the server to end the attachment (in game only).
    void RequestDetach(int32_t argument);
    // The server confirmed the attachment.
    void OnAttached(Entity* entity);
    // The attachment ended; a pending entity that is live and in reach is
    // requested at once.
    void OnDetached();
    // A new world: no watcher, no handles, state none, nobody told.
    void Reset();

    State GetState() const { return _state; }
    void SetState(State state) { _state = state; }
    uint32_t GetAttachedHandle() const { return _attachedHandle; }
    uint32_t GetPendingHandle() const { return _pendingHandle; }
    int32_t GetPendingArgument() const { return _pendingArgument; }

private:
    Interface& _owner;
    std::unique_ptr<ObsEntCnt> _watcher;
    uint32_t _attachedHandle = 0;
    uint32_t _pendingHandle = 0;
    int32_t _pendingArgument = 0;
    State _state = kNone;
};
