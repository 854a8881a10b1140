/*
 * Maps a layout element's name to a constructor for the matching widget class through a fixed
 * table. The lookup returns a new heap item to the caller, or null.
 */
#include "game/ui/DialogItemClasses.h"

#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogProgressControl.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/DialogToolTips.h"

#include <cstring>

namespace {

using Maker = DialogItem* (*)(DialogManager&);

// One instantiation per widget class gives the table a plain function pointer with the shared
// Maker signature.
template <typename Item>
DialogItem* make(DialogManager& manager)
{
    return new Item(manager);
}

DialogItem* makePlainItem(DialogManager& manager)
{
    return new DialogItem(manager);
}

struct ItemClass {
    const char* element;
    Maker make;
};

const ItemClass kItemClasses[] = {
    {"Item", makePlainItem},
    {"Image", make<DialogImage>},
    {"Progress", make<DialogProgress>},
    {"ProgressControl", make<DialogProgressControl>},
    {"Text", make<DialogText>},
    {"TextField", make<DialogTextField>},
    {"Button", make<DialogButton>},
    {"Slider", make<DialogSlider>},
    {"Model", make<DialogModel>},
    {"ToolTips", make<DialogToolTips>},
    {"List", make<DialogList>},
};

} // namespace

DialogItem* CreateDialogItemOfClass(const char* elementName, DialogManager& manager)
{
    if (!elementName)
        return nullptr;
    // A linear scan with strcmp, so names are case-sensitive and the first matching entry wins.
    for (const ItemClass& itemClass : kItemClasses) {
        if (std::strcmp(itemClass.element, elementName) == 0)
            return itemClass.make(manager);
    }
    return nullptr;
}
