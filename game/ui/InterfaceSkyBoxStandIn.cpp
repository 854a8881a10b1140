/*
 * Defines the interface's sky setter so it appends each request, in call order, to a
 * function-static list.
 */
#include "game/ui/InterfaceSkyBoxStandIn.h"

#include "game/ui/Interface.h"

std::vector<AppliedSkyBox>& GetAppliedSkyBoxes()
{
    static std::vector<AppliedSkyBox> s_applied;
    return s_applied;
}

void Interface::ApplySkyBox(uint8_t clearFlag, uint32_t value)
{
    GetAppliedSkyBoxes().push_back({clearFlag, value});
}
