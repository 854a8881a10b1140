#include "game/ui/WidgetWorkers.h"

#include "game/ui/DialogItem.h"

// The robot tooltip is not built yet: the default worker.

int32_t ToolTipsRobotFunction(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}
