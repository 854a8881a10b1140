#include "game/ui/WidgetWorkers.h"

#include "game/ui/DialogItem.h"

// Widgets that are not built yet: the default worker, and no drawing.

int32_t ToolTipsRobotFunction(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

void ButtonDefaultShow(DialogItem*)
{
}

void ImageDefaultWorkShow(DialogItem*)
{
}
