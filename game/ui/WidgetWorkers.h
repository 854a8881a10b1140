#pragma once

#include "game/ui/DialogEvents.h"

// The registered workers of the dialog framework's own widgets: the robot
// tooltip's event worker and the button's and image's drawing. Until the
// widgets are built they are stubs (WidgetWorkerStubs.cpp).

int32_t ToolTipsRobotFunction(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
void ButtonDefaultShow(DialogItem* item);
void ImageDefaultWorkShow(DialogItem* item);
