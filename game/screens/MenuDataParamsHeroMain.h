#pragma once

#include "game/screens/DialogData.h"
#include "game/ui/DialogAnimation.h"

namespace DlgWrk {

// The state of the hero parameters screen ("ParamsHero"), kept from the dialog manager's construction to
// its destruction; the screen adds its own fields.
struct MenuDataParamsHeroMain {
    class Data : public DialogData {
    public:
        // The callback "Menu_ParamsHero_Animation" and the animation "Animation".
        bool Init(DialogManager& manager) override;

        DialogAnimation animation;
    };

    Data data;
};

// The object while it exists, else null.
extern MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance;

} // namespace DlgWrk
