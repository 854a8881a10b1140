/*
 * Always reports false, so no chat command applies to any run.
 */
#include "game/screens/ChatOptionMenuStandIn.h"

bool BuildChatOptionMenu(DialogText*, int32_t)
{
    return false;
}
