#pragma once

#include "game/screens/ScreenLinks.h"
#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"

#include <cstdint>

// The hero's and the robot's parameter screens answer the dialog events
// alike around their own steps: the worker below serves both.

// A parameter screen's own steps; tooltip may be null (no tooltip).
template <class State>
struct ParamsPanelSteps {
    void (*open)(State& s, DialogItem* root);
    void (*refresh)(State& s);
    void (*close)(State& s);
    // True when the observed change was the screen's.
    bool (*observed)(State& s, intptr_t event, intptr_t p);
    int32_t (*tooltip)(const State& s, intptr_t text, intptr_t itemId);
};

// The worker of a parameter screen with the state (null before the dialog
// manager makes it or after it goes): the slide runs on the ticks, keys go
// to the game and the children's pointer reports to the tooltips.
template <class State>
int32_t ParamsPanelWorker(const ParamsPanelSteps<State>& steps, State* s, DialogItem* item, uint32_t event,
                          intptr_t a, intptr_t p)
{
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        steps.open(*s, item);
        break;
    case kEventRefresh:
        if (current)
            steps.refresh(*s);
        break;
    case kEventClosing:
        if (current)
            steps.close(*s);
        break;
    case kEventTick:
        if (current)
            s->data.animation.Update();
        break;
    case kEventKeyDown:
        PassKeyToGame(*item->manager, a, p);
        break;
    case kEventReport:
        if (current)
            PassPointerToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return current && steps.tooltip ? steps.tooltip(*s, a, p) : 0;
    case kEventObservedChange:
        if (current && steps.observed(*s, a, p))
            return kHandled;
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
