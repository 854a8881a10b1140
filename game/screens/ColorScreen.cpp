/*
 * Runs the robot colour scheme screen on the shared MenuDataColorMain instance: opening loads the
 * robot's model parts into colour slots, and every change to a slot (sliders, move, turn and size
 * buttons, marker drag, drop, delete) ends in refreshColor. The refresh rebuilds the whole 256 x
 * 256 layer from zero in slot order, uploads it to the 2D blend image and to a 3D texture for the
 * model preview, and styles each slot row's frame by state. Turned stencil pictures are cached per
 * stencil, size and turn until close or the next opening; the Color button sends the slots to the
 * server, and a change to the robot's model parts reloads them.
 */
#include "game/base/StringIds.h"
#include "game/client/Client.h"
#include "game/client/RequestRecords.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Person.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/ColorLayer.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/LocationScreen.h"
#include "game/screens/MenuDataColorMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogSlider.h"
#include "game/ui/KeyRepeat.h"
#include "game/render3d/ImageHolder.h"
#include "game/render3d/ResourceList.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitTextures.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/EventKeyboard.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using DlgWrk::MenuDataColorMain;

namespace {

// The slot limit is this base plus the color_slots value of the item in robot slot 13.
constexpr int32_t kBaseSlotLimit = 5;
constexpr int32_t kColorItemSlot = 13;
constexpr float kAutoTurnHalfAngle = 0.0045692613f;
constexpr float kDegree = 0.017453292f;
constexpr float kScaleStep = 0.01f;
constexpr float kLargestScale = 4.0f;
// Bit of an entity change report that makes the screen reload the robot's model parts.
constexpr uint32_t kChangedModelParts = 0x20;
// The marker frames the stencil with this margin on every side.
constexpr int32_t kMarkerMargin = 4;
constexpr int kSwatchSide = 2;

constexpr const char* kBlendKey = "ui/color/blend";
constexpr const char* kCurrentBlendKey = "ui/color/current_blend";
constexpr const char* kBlend3dKey = "ui/color/blend3d";
constexpr const char* kSwatchKeys[3] = {"ui/color/red", "ui/color/green", "ui/color/blue"};

// Null unless the instance exists and its root is set and still live; closing resets root, so late
// clicks do nothing.
MenuDataColorMain* openScreenColor()
{
    MenuDataColorMain* s = DlgWrk::MenuDataColorMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// The player's robot when it is not released, taken as a Robot.
Robot* liveRobotColor()
{
    Active* robot = PlayerRobot();
    return robot && !robot->IsReleased() ? static_cast<Robot*>(robot) : nullptr;
}

// Either the left or the right key being held counts.
bool keyHeld(const MenuDataColorMain& s, engine::EventKeyboard::KeyCode left, engine::EventKeyboard::KeyCode right)
{
    const KeyRepeat& keys = s.manager->GetKeyRepeat();
    return keys.IsHeld(static_cast<int32_t>(left)) || keys.IsHeld(static_cast<int32_t>(right));
}

bool shiftHeld(const MenuDataColorMain& s)
{
    using Key = engine::EventKeyboard::KeyCode;
    return keyHeld(s, Key::KEY_LEFT_SHIFT, Key::KEY_RIGHT_SHIFT);
}

bool ctrlHeld(const MenuDataColorMain& s)
{
    using Key = engine::EventKeyboard::KeyCode;
    return keyHeld(s, Key::KEY_LEFT_CTRL, Key::KEY_RIGHT_CTRL);
}

// 5 and the slot-13 item's "color_slots".
int32_t slotLimit()
{
    Robot* robot = liveRobotColor();
    Item* item = robot ? robot->GetSlotItem(kColorItemSlot) : nullptr;
    // Example: an item whose color_slots is 3 gives a limit of 8; no robot or no item gives 5.
    const int32_t extra = item ? item->GetVariables().GetValue(GetStringId(StringId::ColorSlots)) : 0;
    return kBaseSlotLimit + extra;
}

ColorSlot* selectedSlot(MenuDataColorMain& s)
{
    // selected is -1 when nothing is chosen, and an index past the slots also gives null.
    if (s.selected < 0 || s.selected >= static_cast<int32_t>(s.slots.size()))
        return nullptr;
    return &s.slots[static_cast<size_t>(s.selected)];
}

// The selected slot when it holds a stencil.
ColorSlot* selectedStencil(MenuDataColorMain& s)
{
    ColorSlot* slot = selectedSlot(s);
    return slot && slot->stencil != 0 ? slot : nullptr;
}

DialogModel* previewOf(const MenuDataColorMain& s)
{
    // The preview item only when it is of model kind, since the static_cast relies on that.
    DialogItem* item = s.items.model;
    return item && item->GetType() == DialogItem::kKindModel ? static_cast<DialogModel*>(item) : nullptr;
}

DialogSlider* sliderOf(DialogItem* item)
{
    return dynamic_cast<DialogSlider*>(item);
}

DialogImage* imageOf(DialogItem* item)
{
    return item ? item->AsImage() : nullptr;
}

engine::Sprite* spriteOf(DialogItem* item)
{
    DialogImage* image = imageOf(item);
    return image ? image->GetImages().GetCurrentImage() : nullptr;
}

engine::Texture2D* textureOf(DialogItem* item)
{
    engine::Sprite* sprite = spriteOf(item);
    return sprite ? sprite->getTexture() : nullptr;
}

void upload(DialogItem* item, const std::vector<uint8_t>& pixels, int width, int height)
{
    // Writes at the texture's origin; callers must have made the texture at least width x height.
    if (engine::Texture2D* texture = textureOf(item))
        texture->updateWithData(pixels.data(), 0, 0, width, height);
}

void copyPattern(DialogItem* target, DialogItem* pattern)
{
    DialogImage* image = imageOf(target);
    DialogImage* source = imageOf(pattern);
    // The same picture again is not loaded again.
    if (image && source
        && (image->GetSpriteNames() != source->GetSpriteNames() || !image->GetImages().GetCurrentImage()))
        image->CopySprite(*source);
}

ResourceList* worldShadersColor()
{
    ResourceRegistry* registry = GetResourceRegistry();
    return registry ? &registry->GetShaders() : nullptr;
}

// The name of the stencil prototype's picture entry; empty when the entry
// is missing or does not load.
std::string stencilEntry(uint32_t stencil)
{
    const auto* prototype = GetPrototypeAs<ItemPrototype>(stencil);
    ResourceList* shaders = worldShadersColor();
    if (!prototype || !shaders)
        return {};
    const auto entry = static_cast<int32_t>(prototype->GetIcon());
    const char* name = shaders->GetName(entry);
    if (!name || !*name || !shaders->Load(entry))
        return {};
    return name;
}

std::string pictureName(const std::string& entry, int size)
{
    // Size 1 uses the entry's own name; a larger size n appends "x" and n, so size 2 of entry
    // gives entryx2.
    return size == 1 ? entry : entry + "x" + std::to_string(size);
}

ImageHolder* pictureOfColor(MenuDataColorMain& s, const std::string& entry, int size)
{
    // Loads through the screen's picture cache, which closeColor clears; an empty entry or a size
    // below 1 gives null.
    return entry.empty() || size < 1 ? nullptr : LoadImageByName(s.pictures, pictureName(entry, size));
}

// The slot's stencil picture as RGBA pixels; empty when there is none, it
// is not 32 bits with alpha, or it is larger than the layer.
StencilPicture stencilPicture(MenuDataColorMain& s, const ColorSlot& slot)
{
    ImageHolder* holder = pictureOfColor(s, stencilEntry(slot.stencil), slot.size);
    const engine::Image* image = holder ? holder->GetImage() : nullptr;
    // Only uncompressed 32-bit images with alpha are taken, since the bytes are read as 4-byte
    // RGBA pixels.
    if (!image || !image->hasAlpha() || image->getBitsPerPixel() != 32 || image->isCompressed())
        return {};
    const int width = image->getWidth();
    const int height = image->getHeight();
    // The byte count is checked against the image's data length so the copy below cannot read past
    // it; bytes beyond it are not copied.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || width > kColorLayerSide || height > kColorLayerSide || !image->getData()
        || static_cast<size_t>(image->getDataLen()) < bytes)
        return {};
    StencilPicture picture;
    picture.pixels.assign(image->getData(), image->getData() + bytes);
    picture.width = width;
    picture.height = height;
    return picture;
}

// The slot's picture turned, kept for the opening: empty when the picture
// cannot be used.
const StencilPicture& turnedStencil(MenuDataColorMain& s, const ColorSlot& slot)
{
    // Turns are reduced modulo 4 in the key so turns 1 and 5 share an entry; an unusable picture
    // is cached empty too, so it is not loaded again until the cache is cleared.
    const auto key = std::make_tuple(slot.stencil, slot.size, static_cast<uint8_t>(slot.turns % 4));
    auto found = s.turned.find(key);
    if (found == s.turned.end())
        found = s.turned.emplace(key, TurnStencil(stencilPicture(s, slot), slot.turns)).first;
    return found->second;
}

void showMarker(MenuDataColorMain& s, const ColorSlot& slot, int width, int height)
{
    DialogItem* marker = s.items.marker;
    DialogItem* skin = s.items.modelTexture;
    if (!marker || !skin)
        return;
    // Layer pixels are scaled by skin width / 256 and height / 256. Example: a 512-wide skin gives
    // 2; slot x 10 puts the marker at skin x + 16, and a 30-pixel-wide stencil makes the marker 68
    // wide.
    const double unit = skin->w / 256.0;
    const auto x = static_cast<int32_t>(slot.x * unit + skin->x - kMarkerMargin);
    const auto y = static_cast<int32_t>(slot.y * (skin->h / 256.0) + skin->y - kMarkerMargin);
    marker->w = static_cast<int32_t>(width * unit + 2 * kMarkerMargin);
    marker->h = static_cast<int32_t>(height * (skin->h / 256.0) + 2 * kMarkerMargin);
    // MoveBy shifts by the difference first, then x and y are set to the exact target.
    marker->MoveBy(x - marker->x, y - marker->y, true);
    marker->x = x;
    marker->y = y;
    marker->Show();
    marker->Invalidate();
}

void showSelected(MenuDataColorMain& s, const ColorSlot& slot, const StencilPicture& turned)
{
    showMarker(s, slot, turned.width, turned.height);
    if (DialogImage* blend = imageOf(s.items.colorBlend)) {
        // An upload larger than the texture would write past it.
        if (turned.width != s.currentBlendWidth || turned.height != s.currentBlendHeight || !textureOf(blend)) {
            blend->SetBlankTexture(kCurrentBlendKey, turned.width, turned.height);
            s.currentBlendWidth = turned.width;
            s.currentBlendHeight = turned.height;
        }
        upload(blend, TintStencil(turned, slot), turned.width, turned.height);
    }
    // Each swatch is 2 x 2 pixels holding only its own channel at full alpha; for colour 200, 50,
    // 10 the red swatch is 200, 0, 0, 255.
    const uint8_t channels[3] = {slot.red, slot.green, slot.blue};
    DialogItem* swatches[3] = {s.items.colorBlendRed, s.items.colorBlendGreen, s.items.colorBlendBlue};
    for (int c = 0; c < 3; ++c) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSwatchSide) * kSwatchSide * 4, 0);
        for (size_t at = 0; at < pixels.size(); at += 4) {
            pixels[at + static_cast<size_t>(c)] = channels[c];
            pixels[at + 3] = 255;
        }
        upload(swatches[c], pixels, kSwatchSide, kSwatchSide);
    }
}

// Rebuilds everything from the slots: row frames, marker, layer and preview texture. It also
// writes PlaceStencil's clamped position back into each slot, so later code sees the placed
// positions.
void refreshColor(MenuDataColorMain& s)
{
    const int32_t limit = slotLimit();
    std::vector<MenuDataColorMain::SlotRow>& rows = s.items.rows;
    // Each frame's pattern is settled first and copied once at the end.
    std::vector<DialogItem*> patterns(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].picture) {
            rows[i].picture->Hide();
            // The row index is kept on the picture for Menu_ColorSlotItem, which reads it back on
            // a click.
            rows[i].picture->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        }
        // Frames start empty within the slot limit and red beyond it; rows past the slot count
        // keep this. Example: limit 5 and 8 rows make rows 5 to 7 red.
        patterns[i] = static_cast<int32_t>(i) < limit ? s.items.slotEmpty : s.items.slotRed;
    }
    if (s.items.marker)
        s.items.marker->Hide();

    // The layer starts from zero each time, so every pixel begins untouched and later slots are
    // blended over earlier ones.
    s.layer.assign(kColorLayerBytes, 0);
    ResourceList* shaders = worldShadersColor();
    for (size_t c = 0; c < s.slots.size(); ++c) {
        ColorSlot& slot = s.slots[c];
        MenuDataColorMain::SlotRow* row = c < rows.size() ? &rows[c] : nullptr;
        // A deleted entry keeps its row, shown red, and adds nothing to the layer.
        if (slot.stencil == 0) {
            if (row)
                patterns[c] = s.items.slotRed;
            continue;
        }
        const bool selected = static_cast<int32_t>(c) == s.selected;
        if (row) {
            const auto* prototype = GetPrototypeAs<ItemPrototype>(slot.stencil);
            const int32_t icon = prototype ? static_cast<int32_t>(prototype->GetIcon()) : 0;
            // The same picture again is not loaded again.
            if (DialogImage* picture = imageOf(row->picture); picture && (picture->shader != icon || icon == 0))
                picture->SetShader(icon, shaders);
            if (row->picture)
                row->picture->Show();
            // Selected wins over red; an unselected stencil dropped from the inventory (item set)
            // shows red, and one from the robot's own list keeps the empty frame.
            if (selected)
                patterns[c] = s.items.slotGreen;
            else if (slot.item != 0)
                patterns[c] = s.items.slotRed;
        }
        const StencilPicture& turned = turnedStencil(s, slot);
        // An unusable picture skips placing and blending, so that slot's position is not clamped
        // and, if selected, no marker is shown.
        if (turned.pixels.empty())
            continue;
        PlaceStencil(slot, turned.width, turned.height);
        BlendStencil(s.layer, turned, slot);
        if (selected)
            showSelected(s, slot, turned);
    }

    for (size_t i = 0; i < rows.size(); ++i)
        copyPattern(rows[i].frame, patterns[i]);

    upload(s.items.modelBlend, s.layer, kColorLayerSide, kColorLayerSide);
    // The 3D texture is made from the same layer under its fixed key and handed to the preview
    // through the screen's own model; without the texture or the preview nothing is handed over.
    engine::Texture2D* blend3d = CreateTextureFromPixels(kBlend3dKey, s.layer.data());
    if (DialogModel* view = previewOf(s); view && blend3d) {
        s.previewModel.blendTexture = TextureHandleOf(blend3d);
        view->ownModel = &s.previewModel;
    }
}

// Replaces the slots with the robot's model parts in order, with item left 0 on each, marking them
// as the robot's own list; with no live robot the slots stay empty.
void loadSlots(MenuDataColorMain& s)
{
    s.slots.clear();
    Robot* robot = liveRobotColor();
    if (!robot)
        return;
    for (const ModelPart& part : robot->GetModelParts()) {
        ColorSlot slot;
        slot.stencil = part.prototypeId;
        slot.red = part.red;
        slot.green = part.green;
        slot.blue = part.blue;
        slot.x = part.x;
        slot.y = part.y;
        slot.turns = part.quarterTurns;
        slot.size = part.variant;
        s.slots.push_back(slot);
    }
}

void sendScheme(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    if (!s)
        return;
    RobotColoursRequest scheme;
    // Every slot is sent in order, deleted entries with stencil 0 included.
    for (const ColorSlot& slot : s->slots) {
        RobotColoursRequest::Slot sent;
        sent.stencil = slot.stencil;
        sent.red = slot.red;
        sent.green = slot.green;
        sent.blue = slot.blue;
        sent.x = slot.x;
        sent.y = slot.y;
        sent.turns = slot.turns;
        sent.size = slot.size;
        sent.item = slot.item;
        scheme.slots.push_back(sent);
    }
    SendRobotColours(std::move(scheme));
}

void setSlider(DialogItem* item, uint8_t value)
{
    // Channel 0..255 maps to slider position 0..1.
    if (DialogSlider* slider = sliderOf(item))
        slider->SetPosition(static_cast<float>(value) / 255.0f);
}

// A slider position back to a channel. The small lift keeps a position set
// from a channel on that channel: value / 255 * 255 may fall just short.
uint8_t channelOf(DialogItem* item, uint8_t current)
{
    DialogSlider* slider = sliderOf(item);
    if (!slider)
        return current;
    // Example: a position set from 200 may read back as 199.99, which the lift makes 200.
    const float value = slider->GetPosition() * 255.0f + 0.001f;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Saves the selected stencil as the backup Cancel restores and loads its colour into the sliders;
// from then on slider changes alter the slot at once through kReportValueChanged in Menu_Color.
void onChange(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    ColorSlot* slot = s ? selectedStencil(*s) : nullptr;
    if (!slot)
        return;
    s->backup = *slot;
    const ColorSlot target = *slot;
    setSlider(s->items.colorRed, target.red);
    setSlider(s->items.colorGreen, target.green);
    setSlider(s->items.colorBlue, target.blue);
    if (s->items.changeWindow)
        s->items.changeWindow->Show();
}

// Closing the window keeps the colour the sliders already put into the slot.
void onApplyColor(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    if (s && s->items.changeWindow)
        s->items.changeWindow->Hide();
}

void onCancel(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    if (!s)
        return;
    // The backup onChange saved is written over the selected slot before the window closes and the
    // view is rebuilt.
    if (ColorSlot* slot = selectedSlot(*s))
        *slot = s->backup;
    if (s->items.changeWindow)
        s->items.changeWindow->Hide();
    refreshColor(*s);
}

void onDelete(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    ColorSlot* slot = s ? selectedSlot(*s) : nullptr;
    if (!slot)
        return;
    slot->stencil = 0;
    // A stencil of the robot's own list stays as an empty entry.
    if (slot->item != 0)
        s->slots.erase(s->slots.begin() + s->selected);
    refreshColor(*s);
}

void onClear(DialogItem*, intptr_t)
{
    // Reloads from the robot, dropping stencils dropped in and every unsent change.
    if (MenuDataColorMain* s = openScreenColor()) {
        loadSlots(*s);
        refreshColor(*s);
    }
}

// The stencil buttons: a change of the selected stencil, then a refresh.
template <typename Change>
void changeStencil(Change change)
{
    MenuDataColorMain* s = openScreenColor();
    ColorSlot* slot = s ? selectedStencil(*s) : nullptr;
    if (!slot)
        return;
    change(*s, *slot);
    refreshColor(*s);
}

int16_t stepOf(const MenuDataColorMain& s, int16_t normal, int16_t withShift)
{
    // Shift takes precedence over ctrl; ctrl steps a single pixel.
    if (shiftHeld(s))
        return withShift;
    return ctrlHeld(s) ? int16_t{1} : normal;
}

void moveBy(ColorSlot& slot, int dx, int dy)
{
    // Sums are taken in int and clamped into int16_t's range, so large moves cannot wrap.
    slot.x = static_cast<int16_t>(std::clamp(slot.x + dx, -32768, 32767));
    slot.y = static_cast<int16_t>(std::clamp(slot.y + dy, -32768, 32767));
}

void onTrafaretRight(DialogItem*, intptr_t)
{
    // Steps 5 pixels, 50 with shift, 1 with ctrl; left and up use the same steps.
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) { moveBy(slot, stepOf(s, 5, 50), 0); });
}

void onTrafaretLeft(DialogItem*, intptr_t)
{
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) { moveBy(slot, -stepOf(s, 5, 50), 0); });
}

void onTrafaretUp(DialogItem*, intptr_t)
{
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) { moveBy(slot, 0, -stepOf(s, 5, 50)); });
}

void onTrafaretDown(DialogItem*, intptr_t)
{
    // Down steps 4 pixels, 20 with shift, 1 with ctrl.
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) { moveBy(slot, 0, stepOf(s, 4, 20)); });
}

void onTrafaretRotate(DialogItem*, intptr_t)
{
    // Cycles 0, 1, 2, 3 and back to 0.
    changeStencil([](MenuDataColorMain&, ColorSlot& slot) { slot.turns = slot.turns >= 3 ? 0 : slot.turns + 1; });
}

void onTrafaretPlus(DialogItem*, intptr_t)
{
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) {
        // Grows only when the next size's picture loads, so the size never names a missing
        // picture; 255 is the uint8_t limit.
        if (slot.size < 255 && pictureOfColor(s, stencilEntry(slot.stencil), slot.size + 1))
            ++slot.size;
    });
}

void onTrafaretMinus(DialogItem*, intptr_t)
{
    changeStencil([](MenuDataColorMain& s, ColorSlot& slot) {
        // Shrinks only down to 1, the base picture, and only when the smaller picture loads.
        if (slot.size > 1 && pictureOfColor(s, stencilEntry(slot.stencil), slot.size - 1))
            --slot.size;
    });
}

void onScaleAdd(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    // Grows by kScaleStep while below kLargestScale.
    if (DialogModel* view = s ? previewOf(*s) : nullptr; view && view->scale < kLargestScale)
        view->scale += kScaleStep;
}

void onScaleRemove(DialogItem*, intptr_t)
{
    MenuDataColorMain* s = openScreenColor();
    if (DialogModel* view = s ? previewOf(*s) : nullptr; view && view->scale > 0.0f)
        view->scale -= kScaleStep;
}

// Turns the preview about its second (axis 1) or third (axis 2) axis; the
// half angle is B degrees taken to radians twice over, as the screen always
// turned.
void rotatePreview(int axis, float sign)
{
    MenuDataColorMain* s = openScreenColor();
    DialogModel* view = s ? previewOf(*s) : nullptr;
    if (!view)
        return;
    // Any manual turn stops the automatic turning for the rest of this opening.
    s->autoTurn = false;
    // Shift picks 360, ctrl 30, otherwise 90.
    const float degrees = shiftHeld(*s) ? 360.0f : ctrlHeld(*s) ? 30.0f : 90.0f;
    const float half = sign * degrees * kDegree * 0.5f * kDegree;
    // A quaternion with only the chosen axis component set, to sin(half), and w = cos(half).
    float turn[4] = {0.0f, 0.0f, 0.0f, std::cos(half)};
    turn[axis] = std::sin(half);
    Matrix4x4 rotation;
    QuaternionToMatrix(turn, rotation.data());
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    Matrix4x4 matrix;
    // The current axes become a matrix with zero origin, are multiplied by the turn, and the
    // turned axes are written back into the view.
    Matrix4FromAxes(view->axes[0], view->axes[1], view->axes[2], origin, matrix.data());
    Matrix4x4 turned;
    Matrix4Multiply(matrix.data(), rotation.data(), turned.data());
    Matrix4GetAxes(turned.data(), view->axes[0], view->axes[1], view->axes[2], nullptr);
}

void onRotateRight(DialogItem*, intptr_t)
{
    rotatePreview(2, -1.0f);
}

void onRotateLeft(DialogItem*, intptr_t)
{
    rotatePreview(2, 1.0f);
}

void onRotateUp(DialogItem*, intptr_t)
{
    rotatePreview(1, 1.0f);
}

void onRotateDown(DialogItem*, intptr_t)
{
    rotatePreview(1, -1.0f);
}

// The marker follows the pointer while it is dragged, stays on the skin and
// moves the selected stencil with it.
void markerLoop(DialogItem* marker)
{
    MenuDataColorMain* s = openScreenColor();
    // move 2 means the marker is being dragged; once the left button is no longer down
    // (leftDownTime 0) it drops to 1 and the drag ends.
    if (!s || marker->move != 2)
        return;
    DialogManager& manager = *marker->manager;
    if (manager.leftDownTime == 0) {
        marker->move = 1;
        return;
    }
    const auto pointerX = static_cast<int32_t>(manager.pointerUiPosition.x);
    const auto pointerY = static_cast<int32_t>(manager.pointerUiPosition.y);
    // No pointer movement since the last call means nothing to do.
    if (pointerX == marker->dragX && pointerY == marker->dragY)
        return;
    marker->MoveBy(pointerX - marker->dragX, pointerY - marker->dragY, true);
    marker->dragX = pointerX;
    marker->dragY = pointerY;

    bool kept = false;
    if (DialogItem* skin = s->items.modelTexture) {
        int32_t dx = 0;
        int32_t dy = 0;
        // The marker is pushed back onto the skin, first off the right and bottom edges, then the
        // left and top, so left and top win when it is larger than the skin.
        if (marker->x + marker->w > skin->x + skin->w)
            dx = skin->x + skin->w - (marker->x + marker->w);
        if (marker->y + marker->h > skin->y + skin->h)
            dy = skin->y + skin->h - (marker->y + marker->h);
        if (marker->x + dx < skin->x)
            dx = skin->x - marker->x;
        if (marker->y + dy < skin->y)
            dy = skin->y - marker->y;
        if (dx != 0 || dy != 0) {
            marker->MoveBy(dx, dy, true);
            kept = true;
        }
        ColorSlot* slot = selectedStencil(*s);
        if (slot && marker->IsVisible() && skin->w > 0 && skin->h > 0) {
            const int32_t x = marker->x;
            const int32_t y = marker->y;
            // The marker position is turned back into layer pixels, the inverse of showMarker:
            // (marker x - skin x + margin) / (skin width / 256). Example: a 512-wide skin at 0 and
            // the marker at 16 give slot x 10.
            moveBy(*slot, static_cast<int>((x - skin->x + kMarkerMargin) / (skin->w / 256.0)) - slot->x,
                   static_cast<int>((y - skin->y + kMarkerMargin) / (skin->h / 256.0)) - slot->y);
            // refreshColor puts the marker at the slot's position, which truncation and
            // PlaceStencil may have changed; the marker is then moved back to where the drag left
            // it so it stays under the pointer.
            refreshColor(*s);
            marker->MoveBy(x - marker->x, y - marker->y, true);
            marker->Show();
            marker->Invalidate();
            return;
        }
    }
    if (kept)
        marker->Invalidate();
}

void findItemsColor(MenuDataColorMain& s, DialogItem* root)
{
    MenuDataColorMain::Items& it = s.items;
    // Items are reset first so none survive from a previous opening.
    it = {};
    it.toolTips = FindNamedChild(root, "ToolTips");
    it.model = FindNamedChild(root, "Model");
    it.modelTexture = FindNamedChild(root, "ModelTexture");
    it.modelBlend = FindNamedChild(root, "ModelBlend");
    it.marker = FindNamedChild(root, "ModelCurrentBlendLight");
    // Each child of Slots makes a row: its Slot item shows the stencil picture and its State item
    // is the frame copyPattern restyles.
    if (DialogItem* slots = FindNamedChild(root, "Slots")) {
        std::vector<DialogItem*> children;
        s.manager->GetChildren(slots->id, children);
        for (DialogItem* child : children)
            it.rows.push_back({FindNamedChild(child, "Slot"), FindNamedChild(child, "State")});
    }
    it.slotEmpty = FindNamedChild(root, "SlotEmpty");
    it.slotGreen = FindNamedChild(root, "SlotGreen");
    it.slotRed = FindNamedChild(root, "SlotRed");
    it.changeWindow = FindNamedChild(root, "ChangeWindow");
    DialogItem* window = it.changeWindow;
    // The slider, preview and swatch items are looked up inside the change window.
    it.colorRed = FindNamedChild(window, "ColorRed");
    it.colorGreen = FindNamedChild(window, "ColorGreen");
    it.colorBlue = FindNamedChild(window, "ColorBlue");
    it.colorBlend = FindNamedChild(window, "ColorBlend");
    it.colorBlendRed = FindNamedChild(window, "ColorBlendRed");
    it.colorBlendGreen = FindNamedChild(window, "ColorBlendGreen");
    it.colorBlendBlue = FindNamedChild(window, "ColorBlendBlue");

    const struct {
        DialogItem* parent;
        const char* name;
        DialogHook hook;
    } hooks[] = {
        {root, "Color", sendScheme},
        {root, "Change", onChange},
        {root, "Delete", onDelete},
        {root, "Clear", onClear},
        {window, "Apply", onApplyColor},
        {window, "Cancel", onCancel},
        {root, "ModelScaleAdd", onScaleAdd},
        {root, "ModelScaleRemove", onScaleRemove},
        {root, "ModelRotateRight", onRotateRight},
        {root, "ModelRotateLeft", onRotateLeft},
        {root, "ModelRotateUp", onRotateUp},
        {root, "ModelRotateDown", onRotateDown},
        {root, "ModelTrafaretRight", onTrafaretRight},
        {root, "ModelTrafaretLeft", onTrafaretLeft},
        {root, "ModelTrafaretUp", onTrafaretUp},
        {root, "ModelTrafaretDown", onTrafaretDown},
        {root, "ModelTrafaretRotate", onTrafaretRotate},
        {root, "ModelTrafaretPlus", onTrafaretPlus},
        {root, "ModelTrafaretMinus", onTrafaretMinus},
    };
    for (const auto& hook : hooks)
        HookClick(FindNamedChild(hook.parent, hook.name), hook.hook);
}

void flipSprite(DialogItem* item)
{
    if (engine::Sprite* sprite = spriteOf(item))
        sprite->setFlippedY(true);
}

void showPreviewColor(MenuDataColorMain& s, Robot* robot)
{
    // Points the preview at the robot prototype's model, materials and scale; the blend model is
    // attached later by refreshColor.
    DialogModel* view = previewOf(s);
    ResourceRegistry* registry = GetResourceRegistry();
    const RobotPrototype* prototype = robot ? robot->GetRobotPrototype() : nullptr;
    if (!view || !registry || !prototype)
        return;
    view->modelList = &registry->GetModels();
    view->shaderList = &registry->GetShaders();
    view->model = static_cast<int32_t>(prototype->GetModel());
    view->shader = static_cast<int32_t>(prototype->GetMaterial());
    view->secondShader = static_cast<int32_t>(prototype->GetSecondMaterial());
    view->drawOption = prototype->GetSecondMaterialMode();
    const engine::Vec3& factors = prototype->GetScale();
    view->sizeFactors[0] = factors.x;
    view->sizeFactors[1] = factors.y;
    view->sizeFactors[2] = factors.z;
    // Cleared so the preview shows the prototype alone until a refresh hands over the blend
    // texture.
    view->ownModel = nullptr;
}

void openColor(MenuDataColorMain& s, DialogItem* root)
{
    s.root = root;
    s.manager = root->manager;
    // Items are found first; the marker's loop worker, the blank textures and the refresh below
    // all use them.
    findItemsColor(s, root);
    s.data.Init(*s.manager);
    if (s.items.marker)
        s.items.marker->loopWorker = markerLoop;

    // Per-opening state is reset: auto turn on, nothing selected, no backup, blend size unknown so
    // showSelected makes its texture, and the turned cache empty.
    s.autoTurn = true;
    s.selected = -1;
    s.backup = {};
    s.currentBlendWidth = 0;
    s.currentBlendHeight = 0;
    s.previewModel = {};
    s.turned.clear();
    if (s.items.changeWindow)
        s.items.changeWindow->Hide();

    s.robotObserver.reset();
    Robot* robot = liveRobotColor();
    // The robot observer reports model part changes and destruction to observedColor.
    if (robot)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, root->id);
    showPreviewColor(s, robot);

    // The blank 256 x 256 texture must exist before refreshColor uploads the layer into it.
    if (DialogImage* blend = imageOf(s.items.modelBlend))
        blend->SetBlankTexture(kBlendKey, kColorLayerSide, kColorLayerSide);
    const RobotPrototype* prototype = robot ? robot->GetRobotPrototype() : nullptr;
    if (DialogImage* skin = imageOf(s.items.modelTexture); skin && prototype)
        skin->SetShader(static_cast<int32_t>(prototype->GetMaterial()), worldShadersColor());
    // The layer's rows run bottom-up.
    flipSprite(s.items.modelBlend);
    flipSprite(s.items.modelTexture);
    DialogItem* swatches[3] = {s.items.colorBlendRed, s.items.colorBlendGreen, s.items.colorBlendBlue};
    for (int c = 0; c < 3; ++c) {
        if (DialogImage* swatch = imageOf(swatches[c]))
            swatch->SetBlankTexture(kSwatchKeys[c], kSwatchSide, kSwatchSide);
    }

    s.manager->PlaySound(kDialogSoundOpen);
    loadSlots(s);
    // The first slot is selected when there is one; refreshColor runs last so frames, layer and
    // marker match the slots.
    if (!s.slots.empty())
        s.selected = 0;
    refreshColor(s);
    SetServiceButtonChecked(*s.manager, "Color", true);
}

// Releases the 3D blend texture only when the preview was handed the screen's model; caches,
// items, slots and layer are emptied and root reset, so openScreenColor returns null afterwards.
void closeColor(MenuDataColorMain& s)
{
    s.robotObserver.reset();
    DialogModel* view = previewOf(s);
    if (view && view->ownModel) {
        engine::Director* director = engine::Director::getInstanceIfExists();
        engine::TextureCache* cache = director ? director->getTextureCache() : nullptr;
        if (engine::Texture2D* texture = cache ? cache->getTextureForKey(kBlend3dKey, false) : nullptr)
            TextureRelease(texture);
        view->ownModel = nullptr;
    }
    ClearImageCache(s.pictures);
    s.turned.clear();
    SetServiceButtonChecked(*s.manager, "Color", false);
    s.items = {};
    s.slots.clear();
    s.layer.clear();
    s.root = nullptr;
}

// A stencil item dropped from the inventory joins the scheme while there
// is room.
void dropColor(MenuDataColorMain& s, const DropPlace* place)
{
    Entity* entity = place && place->item != 0 ? GetEntityByHandle(place->item) : nullptr;
    if (!entity || !entity->IsItem() || entity->IsReleased())
        return;
    auto* item = static_cast<Item*>(entity);
    const EntityPrototype* prototype = item->GetPrototype();
    // Only items of kind kKind23 are taken, and only while the slot count, deleted entries
    // included, is below slotLimit; with limit 5 and 5 slots the drop is refused.
    if (!prototype || item->GetItemKind() != ItemPrototype::kKind23
        || static_cast<int32_t>(s.slots.size()) >= slotLimit())
        return;
    ColorSlot slot;
    slot.stencil = static_cast<uint32_t>(prototype->GetId());
    // The inventory handle marks the slot as dropped, so its row shows red and onDelete removes it
    // outright.
    slot.item = item->GetHandle();
    s.slots.push_back(slot);
    // The first stencil of an empty scheme becomes selected.
    if (s.slots.size() == 1)
        s.selected = 0;
    refreshColor(s);
}

int32_t screenQuery(MenuDataColorMain& s, DialogItem* item, intptr_t code, intptr_t p)
{
    switch (code) {
    case INV_QUERY_ACCEPTS_SOURCE: {
        const auto* question = reinterpret_cast<const DropQuery*>(p);
        if (!question)
            return 0;
        // A drag is accepted only when source and target belong to different roots, so items from
        // another window can be dropped here but not this screen's own.
        return s.manager->GetRootId(question->sourceId) != s.manager->GetRootId(question->targetId) ? 1 : 0;
    }
    // The drop itself; 0 is returned whether or not the stencil was added.
    case INV_QUERY_TARGET_PLACE:
        dropColor(s, reinterpret_cast<const DropPlace*>(p));
        return 0;
    default:
        return DialogItemDefaultWorker(item, kEventScreenQuery, code, p);
    }
}

int32_t observedColor(MenuDataColorMain& s, DialogItem* item, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    // Only events through the robot observer act; others are still returned as handled.
    const bool ours = record && s.robotObserver && record->observer == s.robotObserver.get();
    switch (event) {
    case kSubjectDestroyed:
        if (ours)
            s.robotObserver.reset();
        return kHandled;
    case kEntityChanged:
        // A change of the model parts reloads the slots from the robot, discarding unsent edits.
        if (ours && (static_cast<uint32_t>(record->b) & kChangedModelParts) != 0) {
            loadSlots(s);
            refreshColor(s);
        }
        return kHandled;
    default:
        return DialogItemDefaultWorker(item, kEventObservedChange, event, p);
    }
}

} // namespace

// Events for any item other than the open root go to the default worker untouched; opening rebinds
// the instance to the item.
int32_t Menu_Color(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataColorMain* s = DlgWrk::MenuDataColorMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    if (event == kEventOpened) {
        openColor(*s, item);
        return DialogItemDefaultWorker(item, event, a, p);
    }
    if (s->root != item)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventRefresh:
        refreshColor(*s);
        break;
    case kEventClosing:
        closeColor(*s);
        break;
    case kEventTick:
        // The preview turns each tick until a manual turn clears autoTurn.
        if (DialogModel* view = previewOf(*s); view && s->autoTurn)
            view->Turn(kAutoTurnHalfAngle);
        break;
    case kEventKeyDown:
        // Keys other than Escape are handed to the game through PassKeyToGame; Escape is left to
        // the default worker.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a);
        break;
    case kEventReport:
        if ((a == kEventPointerEntered || a == kEventPointerLeft) && s->items.toolTips)
            ReportToToolTips(s->items.toolTips, a, p);
        // A slider change copies all three sliders into the selected stencil and refreshes at
        // once.
        if (a == kReportValueChanged) {
            if (ColorSlot* slot = selectedStencil(*s)) {
                slot->red = channelOf(s->items.colorRed, slot->red);
                slot->green = channelOf(s->items.colorGreen, slot->green);
                slot->blue = channelOf(s->items.colorBlue, slot->blue);
                refreshColor(*s);
            }
        }
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventScreenQuery:
        return screenQuery(*s, item, a, p);
    case kEventObservedChange:
        return observedColor(*s, item, a, p);
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Handler of each slot picture: a left button release selects that row, or clears the selection
// when the row was already selected; the row is the index refreshColor stored in userPointer.
int32_t Menu_ColorSlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventLeftUp: {
        MenuDataColorMain* s = openScreenColor();
        if (!s)
            return kHandled;
        const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(item->userPointer));
        s->selected = s->selected == row ? -1 : row;
        refreshColor(*s);
        return kHandled;
    }
    case kEventClosing:
        return kHandled;
    default:
        return DialogImageWorker(item, event, a, p);
    }
}
