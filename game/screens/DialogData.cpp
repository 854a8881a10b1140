/*
 * Base steps for a screen's DialogData: finding and caching a dialog's "DialogData" layout
 * element, and loading an animation from one of that element's children.
 */
#include "game/screens/DialogData.h"

#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogManager.h"

#include <tinyxml2.h>

namespace DlgWrk {

bool DialogData::Init(DialogManager&)
{
    initialised = 1;
    return true;
}

const tinyxml2::XMLElement* DialogData::FindDataElement(DialogManager& manager, const char* dialogName)
{
    DialogInfo* info = manager.GetDialogInfo(dialogName);
    if (!info)
        return nullptr;
    // The element is looked up once per dialog record; GetRoot runs first so that the layout's
    // document exists before it is searched.
    if (!info->dataElement) {
        info->GetRoot(dialogName);
        if (const tinyxml2::XMLDocument* document = info->GetDocument())
            info->dataElement = document->FirstChildElement("DialogData");
    }
    return info->dataElement;
}

void DialogData::LoadAnimation(DialogAnimation& animation, const tinyxml2::XMLElement* data, const char* childName,
                               const char* callbackName, DialogAnimationCallback callback)
{
    // The callback is registered even when the data element or its child is missing.
    animation.AddCallback(callbackName, callback);
    if (const tinyxml2::XMLElement* element = data ? data->FirstChildElement(childName) : nullptr)
        animation.Load(element);
}

} // namespace DlgWrk
