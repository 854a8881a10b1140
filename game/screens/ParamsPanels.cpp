/*
 * Runs the two parameter panels through their dialogs' slide animations, each through its own
 * AnimationDialogData. A toggle or switch either opens the dialog or starts the "End" slide, and
 * the dialog to open afterwards waits in openNext until CloseParamsPanel runs. A panel counts as
 * sliding out exactly while "End" is its animation's current frame. heroData and robotData return
 * null while a screen's state does not exist, and the public entry points then do nothing.
 */
#include "game/screens/ParamsPanels.h"

#include "game/client/Client.h"
#include "game/client/Interface.h"
#include "game/screens/AnimationDialogData.h"
#include "game/screens/MenuDataParamsHeroMain.h"
#include "game/screens/MenuDataParamsRobotMain.h"
#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogAnimationFrame.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"

#include <string>

namespace {

const char* const kHeroDialog = "ParamsHero";
const char* const kRobotDialog = "ParamsRobot";
const char* const kSlideIn = "Begin";
const char* const kSlideOut = "End";

// A null current frame, with nothing playing, counts as not playing any frame.
bool isPlaying(const DialogAnimation& animation, const char* frame)
{
    const DialogAnimationFrame* current = animation.GetCurrentFrame();
    return current && current->name == frame;
}

// PlayFrame is only tried with a bound panel; if "End" did not become the current frame for any
// reason, the dialog closes here at once and its openNext is opened.
void slideOut(DialogManager& manager, const char* dialog, DlgWrk::AnimationDialogData& data)
{
    DialogAnimation& animation = data.animation;
    if (animation.item)
        animation.PlayFrame(kSlideOut);
    if (!isPlaying(animation, kSlideOut))
        CloseParamsPanel(manager, data, dialog);
}

DlgWrk::AnimationDialogData* heroData()
{
    return DlgWrk::MenuDataParamsHeroMainInstance ? &DlgWrk::MenuDataParamsHeroMainInstance->data : nullptr;
}

DlgWrk::AnimationDialogData* robotData()
{
    return DlgWrk::MenuDataParamsRobotMainInstance ? &DlgWrk::MenuDataParamsRobotMainInstance->data : nullptr;
}

} // namespace

// Starting the slide-out keeps any openNext, while reversing a slide-out drops it, so a pending
// switch is cancelled.
void ToggleParamsPanel(DialogManager& manager, const char* dialog, DlgWrk::AnimationDialogData& data)
{
    if (!manager.IsOpen(dialog)) {
        manager.OpenDialog(dialog);
        return;
    }
    if (!isPlaying(data.animation, kSlideOut)) {
        slideOut(manager, dialog, data);
        return;
    }
    data.animation.PlayFrame(kSlideIn);
    data.openNext.clear();
}

void SwitchParamsPanel(DialogManager& manager, const char* dialog, DlgWrk::AnimationDialogData& data,
                       const char* next)
{
    // A closed dialog stores no next, so a switch from a closed panel opens nothing.
    if (!manager.IsOpen(dialog))
        return;
    // A null next clears an earlier target; a second switch during the same slide-out only
    // replaces the target and does not restart the slide.
    data.openNext = next ? next : "";
    if (!isPlaying(data.animation, kSlideOut))
        slideOut(manager, dialog, data);
}

void CloseParamsPanel(DialogManager& manager, DlgWrk::AnimationDialogData& data, const char* dialog)
{
    // Closing the dialog resets its screen: the next dialog is taken first.
    const std::string next = data.openNext;
    data.openNext.clear();
    if (dialog && manager.IsOpen(dialog))
        manager.CloseDialog(dialog);
    // An empty openNext opens nothing, and a next dialog that is already open is not opened again.
    if (!next.empty() && !manager.IsOpen(next))
        manager.OpenDialog(next);
}

void ToggleHeroParams(DialogManager& manager)
{
    if (DlgWrk::AnimationDialogData* data = heroData())
        ToggleParamsPanel(manager, kHeroDialog, *data);
}

void ToggleRobotParams(DialogManager& manager)
{
    if (DlgWrk::AnimationDialogData* data = robotData())
        ToggleParamsPanel(manager, kRobotDialog, *data);
}

void SwitchToHeroParams(DialogManager& manager)
{
    if (DlgWrk::AnimationDialogData* data = robotData())
        SwitchParamsPanel(manager, kRobotDialog, *data, kHeroDialog);
}

void SwitchToRobotParams(DialogManager& manager)
{
    if (DlgWrk::AnimationDialogData* data = heroData())
        SwitchParamsPanel(manager, kHeroDialog, *data, kRobotDialog);
}

// Example: with the hero open and the robot closed, the hero slides out with openNext
// "ParamsRobot"; with the robot sliding out, the toggle brings it back in; with the robot open and
// steady, nothing happens.
void ShowRobotParamsBeside(DialogManager& manager)
{
    DlgWrk::AnimationDialogData* data = robotData();
    if (!manager.IsOpen(kRobotDialog)) {
        if (manager.IsOpen(kHeroDialog))
            SwitchToRobotParams(manager);
        else
            ToggleRobotParams(manager);
    } else if (data && isPlaying(data->animation, kSlideOut)) {
        ToggleParamsPanel(manager, kRobotDialog, *data);
    }
}

void HideRobotParamsBeside(DialogManager& manager)
{
    DlgWrk::AnimationDialogData* data = robotData();
    // The slide-out check keeps a slide that is already under way from being started again.
    if (data && manager.IsOpen(kRobotDialog) && !isPlaying(data->animation, kSlideOut))
        slideOut(manager, kRobotDialog, *data);
    // The hero's panel may still be giving way to the robot's.
    DlgWrk::AnimationDialogData* hero = heroData();
    if (hero && hero->openNext == kRobotDialog)
        hero->openNext.clear();
}

void SlideParamsPanelIn(DialogManager& manager, DlgWrk::AnimationDialogData& data, DialogItem* panel)
{
    data.Init(manager);
    DialogAnimation& animation = data.animation;
    animation.item = panel;
    animation.Stop();
    // The slide's steps leave the viewports where the layout put them, at
    // the panel's place: so does the start off that place.
    if (panel)
        panel->MoveBy(animation.deltaXPosInit, animation.deltaYPosInit, false);
    animation.PlayFrame(kSlideIn);
    data.openNext.clear();
    manager.PlaySound(kDialogSoundOpen);
}

void StopParamsPanelSlide(DlgWrk::AnimationDialogData& data)
{
    data.animation.Stop();
    data.animation.item = nullptr;
}

// The same id is not registered twice, and a different id first removes the old listener. Without
// a client, nothing changes, not even listening.
void ListenToModifiers(int32_t& listening, int32_t rootId)
{
    if (!GlobalClient || listening == rootId)
        return;
    if (listening != 0)
        GlobalClient->interface.RemoveModifierListener(listening);
    GlobalClient->interface.AddModifierListener(rootId);
    listening = rootId;
}

void StopListeningToModifiers(int32_t& listening)
{
    // listening returns to 0 even without a client, so the next ListenToModifiers registers
    // afresh.
    if (GlobalClient && listening != 0)
        GlobalClient->interface.RemoveModifierListener(listening);
    listening = 0;
}
