#pragma once

#include "game/ui/DialogEvents.h"

// The registered workers of the dialog framework's own widgets: the robot
// tooltip's event worker (DialogToolTips.cpp) and the button's and image's
// drawing.

int32_t ToolTipsRobotFunction(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
void ButtonDefaultShow(DialogItem* item);
void ImageDefaultWorkShow(DialogItem* item);
