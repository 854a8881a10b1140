/*
 * Runs the attach and detach exchange with the server for the single container the player uses.
 * RequestAttach sends only from kNone. While a request, an attachment or a detach is under way, it
 * stores the entity as pending instead. OnDetached replays that pending request if the entity
 * still exists and is in reach. OnAttached installs an ObsEntCnt on the entity, and each
 * transition is announced to the observers.
 */
#include "game/client/Container.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/client/ObsEntCnt.h"
#include "game/model/SubjectEvents.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

namespace {

// The client's connection state once it has entered the game.
constexpr int32_t kInGame = 4;

} // namespace

Container::Container(Interface& owner)
    : _owner(owner)
{
}

Container::~Container()
{
    // Passes its own address as the first argument so that observers can tell which subject went
    // away.
    Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(this), 0);
}

void Container::RequestAttach(Entity* entity, int32_t argument)
{
    // A null entity is sent as handle 0.
    const uint32_t handle = entity ? entity->GetHandle() : 0;
    switch (_state) {
    case kNone:
        _attachedHandle = handle;
        _pendingHandle = 0;
        _pendingArgument = 0;
        // The state moves to kRequested only if the send succeeded; otherwise it stays kNone with
        // the handle already recorded.
        if (SendAttachContainer(handle, argument != 0))
            _state = kRequested;
        break;
    case kRequested:
    case kAttached:
        // A repeat request for the entity already requested or attached is ignored; a different
        // entity replaces any earlier pending one.
        if (handle != _attachedHandle) {
            _pendingHandle = handle;
            _pendingArgument = argument;
        }
        break;
    case kDetachRequested:
        _pendingHandle = handle;
        _pendingArgument = argument;
        break;
    }
}

void Container::RequestDetach(int32_t argument)
{
    if (!GlobalClient || GlobalClient->connectionState != kInGame)
        return;
    if (!SendDetachContainer(_attachedHandle, argument != 0))
        return;
    Notify(kContainerDetachRequested, 0, 0);
    _state = kDetachRequested;
}

void Container::OnAttached(Entity* entity)
{
    _state = kAttached;
    // Any watcher from an earlier attachment is dropped before a new one is made; a null entity
    // leaves none.
    _watcher.reset();
    if (entity)
        _watcher = std::make_unique<ObsEntCnt>(entity, this);
    Notify(kContainerAttached, 0, 0);
}

void Container::OnDetached()
{
    _watcher.reset();
    _attachedHandle = 0;
    _state = kNone;
    Notify(kContainerDetached, 0, 0);
    if (_pendingHandle != 0) {
        Entity* pending = GetEntityByHandle(_pendingHandle);
        if (pending && _owner.IsInReach(pending)) {
            // The state is kNone by now, so this sends at once and clears the pending fields
            // itself. Otherwise the pending fields are dropped below.
            RequestAttach(pending, _pendingArgument);
            return;
        }
    }
    _pendingHandle = 0;
    _pendingArgument = 0;
}

void Container::Reset()
{
    _watcher.reset();
    _attachedHandle = 0;
    _pendingHandle = 0;
    _pendingArgument = 0;
    _state = kNone;
}
