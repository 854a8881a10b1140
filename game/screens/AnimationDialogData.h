#pragma once

#include "game/screens/DialogData.h"
#include "game/ui/DialogAnimation.h"

#include <string>

namespace DlgWrk {

// The data of a screen with one animation, "Animation", whose points call
// the screen's callback.
class AnimationDialogData : public DialogData {
public:
    AnimationDialogData(const char* dialogName, const char* callbackName, DialogAnimationCallback callback)
        : _dialogName(dialogName)
        , _callbackName(callbackName)
        , _callback(callback)
    {
    }

    bool Init(DialogManager& manager) override;

    DialogAnimation animation;
    // The dialog to open once this one has slid out; empty for none.
    std::string openNext;

private:
    const char* _dialogName;
    const char* _callbackName;
    DialogAnimationCallback _callback;
};

} // namespace DlgWrk
