#include "game/screens/MenuDataParamsHeroMain.h"

#include "game/screens/ScreenWorkers.h"

namespace DlgWrk {

MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance = nullptr;

bool MenuDataParamsHeroMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    LoadAnimation(animation, FindDataElement(manager, "ParamsHero"), "Animation", "Menu_ParamsHero_Animation",
                  Menu_ParamsHero_Animation);
    initialised = 1;
    return true;
}

} // namespace DlgWrk
