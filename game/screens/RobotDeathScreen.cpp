#include "game/base/RandomRange.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/client/ObserverDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogHost.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/world/WorldManager.h"

#include <memory>

// The robot-death notice ("RobotDeath"): counts down a random 7 to 12
// seconds to the respawn request; "Ok" asks for it at once, but only once the
// wreck the dialog was opened with (if any) is gone.

namespace {

constexpr int32_t kOkLocalId = 3;
constexpr int kDelayMin = 7000;
constexpr int kDelayMax = 12000;

// Lives with the open dialog, in its root's user pointer.
struct RobotDeathState {
    std::unique_ptr<ObserverDialog> observer;
    // The respawn has not been asked for yet.
    bool counting = false;
    int32_t start = 0;
    int32_t delay = 0;
};

RobotDeathState* stateOfRobotDeath(const DialogItem* root)
{
    return static_cast<RobotDeathState*>(root->userPointer);
}

DialogItem* okButton(const DialogItem* root)
{
    return root->manager->FindItem(root->id + kOkLocalId);
}

void setEnabledRobotDeath(DialogItem* item, bool enabled)
{
    if (item)
        item->flags = enabled ? item->flags | DialogItem::kFlagEnabled : item->flags & ~DialogItem::kFlagEnabled;
}

int32_t nowRobotDeath(const DialogItem* root)
{
    return root->manager->GetHost().GetClientTime();
}

// Sent once, by the countdown or by "Ok", whichever comes first.
void respawn(DialogItem* root, RobotDeathState& state)
{
    if (!state.counting)
        return;
    SendRespawn();
    state.counting = false;
    setEnabledRobotDeath(okButton(root), false);
}

void openRobotDeath(DialogItem* root, intptr_t wreck)
{
    DialogManager& manager = *root->manager;
    for (const char* other : {"ItemsAmount", "InvInst", "InvCargo", "InGame", "InvContainer"}) {
        if (manager.IsOpen(other))
            manager.CloseDialog(other);
    }
    delete stateOfRobotDeath(root);
    auto* state = new RobotDeathState;
    root->userPointer = state;
    // A handle that no longer resolves has nothing left to wait for.
    Entity* entity = wreck != 0 ? GetEntityByHandle(static_cast<uint32_t>(wreck)) : nullptr;
    if (entity && !entity->IsReleased()) {
        state->observer = std::make_unique<ObserverDialog>(entity, root->id);
        setEnabledRobotDeath(okButton(root), false);
    }
    state->counting = true;
    state->start = nowRobotDeath(root);
    state->delay = RandomRange(kDelayMin, kDelayMax);
}

void tickRobotDeath(DialogItem* root, RobotDeathState& state)
{
    if (!state.counting)
        return;
    const int32_t time = nowRobotDeath(root);
    if (time - state.start > state.delay) {
        respawn(root, state);
        return;
    }
    DialogItem* ok = okButton(root);
    if (DialogText* text = ok ? ok->AsText() : nullptr) {
        text->SetText("OK [ %d ]", (state.delay + state.start - time) / 1000);
        text->Relayout();
    }
}

} // namespace

int32_t Menu_RobotDeath(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    RobotDeathState* state = item->parentId == 0 ? stateOfRobotDeath(item) : nullptr;
    switch (event) {
    case kEventOpened:
        if (item->parentId == 0)
            openRobotDeath(item, a);
        break;
    case kEventClosing:
        if (state) {
            delete state;
            item->userPointer = nullptr;
        }
        break;
    case kEventTick:
        if (state)
            tickRobotDeath(item, *state);
        break;
    case kEventReport:
        if (state && a == kEventLeftUp && p == item->id + kOkLocalId)
            respawn(item, *state);
        break;
    case kEventObservedChange: {
        const auto* record = reinterpret_cast<const ObserverRecord*>(p);
        if (state && record && state->observer && record->observer == state->observer.get()
            && a == kSubjectDestroyed) {
            state->observer.reset();
            if (state->counting)
                setEnabledRobotDeath(okButton(item), true);
        }
        return kHandled;
    }
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// The notice's own item has no behaviour of its own.
int32_t Item_RobotDeath(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}
