#pragma once

#include <cstdint>

class DialogItem;
class DialogManager;

namespace DlgWrk {
class AnimationDialogData;
} // namespace DlgWrk

// The hero's ("ParamsHero") and the robot's ("ParamsRobot") parameter
// screens share one place: each slides in when it opens and slides out
// before it closes ("Begin" and "End" frames of its "Animation", whose last
// "End" point calls back "Close" with the dialog's name). Switching from one
// to the other slides the open one out and opens the other once it is out.
// A screen whose animation cannot play "End" (no layout animation, or no
// panel bound) closes at once instead, so that it never stays stuck open.

// Opens the dialog when it is closed; slides it out when it is open and not
// already sliding out; while it slides out, slides it back in and forgets
// the dialog to open next.
void ToggleParamsPanel(DialogManager& manager, const char* dialog, DlgWrk::AnimationDialogData& data);
// When the dialog is open: slides it out (unless it already is) and opens
// next once it is out.
void SwitchParamsPanel(DialogManager& manager, const char* dialog, DlgWrk::AnimationDialogData& data,
                       const char* next);
// The "Close" call-back: destroys the named dialog when it is open, then
// opens the data's dialog to open next when there is one.
void CloseParamsPanel(DialogManager& manager, DlgWrk::AnimationDialogData& data, const char* dialog);

// The two screens' toggles and switches, as the HUD's parameter buttons and
// the robot upgrade screen call them; each does nothing without the
// screen's state.
void ToggleHeroParams(DialogManager& manager);
void ToggleRobotParams(DialogManager& manager);
// "ParamsRobot" slides out and "ParamsHero" opens after it.
void SwitchToHeroParams(DialogManager& manager);
// "ParamsHero" slides out and "ParamsRobot" opens after it.
void SwitchToRobotParams(DialogManager& manager);

// For a screen that shows "ParamsRobot" beside it while open (the robot
// upgrade): brings the panel in on opening, and takes it out on closing,
// whatever slide is under way. A close and reopen within a slide must
// neither lose the panel nor leave it open once the screen is gone: a
// toggle would slide back in a panel that is sliding out.
void ShowRobotParamsBeside(DialogManager& manager);
void HideRobotParamsBeside(DialogManager& manager);

// Opening either screen: the data is loaded and its animation takes the
// panel, which starts where the slide begins and slides in; no dialog is to
// open after it yet, and the opening sound plays.
void SlideParamsPanelIn(DialogManager& manager, DlgWrk::AnimationDialogData& data, DialogItem* panel);
// Closing: the panel goes with the dialog, so the slide stops and lets it go.
void StopParamsPanelSlide(DlgWrk::AnimationDialogData& data);
// The root follows the Interface's modifier changes while its screen is
// open: listening holds the id it listens under, 0 while it does not.
void ListenToModifiers(int32_t& listening, int32_t rootId);
void StopListeningToModifiers(int32_t& listening);
