#include "game/ui/DialogItemClasses.h"

#include "game/ui/DialogItem.h"

#include <cstring>

namespace {

using Maker = DialogItem* (*)(DialogManager&);

DialogItem* makePlainItem(DialogManager& manager)
{
    return new DialogItem(manager);
}

struct ItemClass {
    const char* element;
    Maker make;
};

const ItemClass kItemClasses[] = {
    {"Item", makePlainItem},     {"Image", makePlainItem},  {"Progress", makePlainItem},
    {"ProgressControl", makePlainItem}, {"Text", makePlainItem}, {"TextField", makePlainItem},
    {"Button", makePlainItem},   {"Slider", makePlainItem}, {"Model", makePlainItem},
    {"ToolTips", makePlainItem}, {"List", makePlainItem},
};

} // namespace

DialogItem* CreateDialogItemOfClass(const char* elementName, DialogManager& manager)
{
    if (!elementName)
        return nullptr;
    for (const ItemClass& itemClass : kItemClasses) {
        if (std::strcmp(itemClass.element, elementName) == 0)
            return itemClass.make(manager);
    }
    return nullptr;
}
