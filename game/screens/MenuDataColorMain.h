#pragma once

#include "game/screens/ColorLayer.h"
#include "game/screens/DialogData.h"
#include "game/render3d/ImageHolder.h"
#include "game/render3d/ModelInstance.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// The state of the colour editor ("Color"), kept from the dialog manager's
// construction to its destruction: the open screen's items (none while it
// is closed), the scheme being edited and the observer of the player's
// robot.
struct MenuDataColorMain {
    MenuDataColorMain();
    ~MenuDataColorMain();
    MenuDataColorMain(const MenuDataColorMain&) = delete;
    MenuDataColorMain& operator=(const MenuDataColorMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    struct SlotRow {
        DialogItem* picture = nullptr;
        DialogItem* frame = nullptr;
    };

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* model = nullptr;
        DialogItem* modelTexture = nullptr;
        DialogItem* modelBlend = nullptr;
        DialogItem* marker = nullptr;
        std::vector<SlotRow> rows;
        DialogItem* slotEmpty = nullptr;
        DialogItem* slotGreen = nullptr;
        DialogItem* slotRed = nullptr;
        DialogItem* changeWindow = nullptr;
        DialogItem* colorRed = nullptr;
        DialogItem* colorGreen = nullptr;
        DialogItem* colorBlue = nullptr;
        DialogItem* colorBlend = nullptr;
        DialogItem* colorBlendRed = nullptr;
        DialogItem* colorBlendGreen = nullptr;
        DialogItem* colorBlendBlue = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    std::vector<ColorSlot> slots;
    bool autoTurn = true;
    int32_t selected = -1;
    ColorSlot backup;
    std::unique_ptr<ObserverDialog> robotObserver;

    // The composed layer of the last refresh (256 x 256 RGBA, rows bottom-up).
    std::vector<uint8_t> layer;
    // The stencil pictures by name, loaded once per opening, and turned by
    // {stencil, size, turns}.
    ImageCache pictures;
    std::map<std::tuple<uint32_t, uint8_t, uint8_t>, StencilPicture> turned;
    // The size of the texture "ui/color/current_blend"; it is made again
    // when the selected stencil's size differs.
    int currentBlendWidth = 0;
    int currentBlendHeight = 0;
    // What the preview draws with: the layer as its blend texture.
    ModelInstance previewModel;
    // The pointer position the marker followed last.
    int32_t markerPointerX = 0;
    int32_t markerPointerY = 0;
};

// The object while it exists, else null.
extern MenuDataColorMain* MenuDataColorMainInstance;

} // namespace DlgWrk
