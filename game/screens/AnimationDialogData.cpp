/*
 * Loads the screen's animation once from its dialog data, wiring its points to the callback.
 */
#include "game/screens/AnimationDialogData.h"

namespace DlgWrk {

bool AnimationDialogData::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    LoadAnimation(animation, FindDataElement(manager, _dialogName), "Animation", _callbackName, _callback);
    initialised = 1;
    return true;
}

} // namespace DlgWrk
