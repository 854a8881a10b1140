#pragma once

#include "game/screens/AnimationDialogData.h"
#include "game/screens/ScreenWorkers.h"

namespace DlgWrk {

// The state of the hero parameters screen ("ParamsHero"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataParamsHeroMain {
    // The callback "Menu_ParamsHero_Animation" and the animation "Animation".
    class Data : public AnimationDialogData {
    public:
        Data()
            : AnimationDialogData("ParamsHero", "Menu_ParamsHero_Animation", Menu_ParamsHero_Animation)
        {
        }
    };

    Data data;
};

// The object while it exists, else null.
extern MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance;

} // namespace DlgWrk
