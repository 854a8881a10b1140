/*
 * Builds a button on the text item. Load reads the state picture entries, commands, check mode,
 * active colour, picture size and flash settings. Opening (event 1) loads the pictures. The worker
 * turns pointer moves into Normal/Active changes, and left-up or the hot key into Click. Click
 * unchecks another checked radio member, toggles, queues the state's command, reports to the
 * parent, calls the hook and plays the click sound. The show worker draws the state picture, the
 * flash picture over it, and then the text. Flashing advances only through FlashTick calls.
 */
#include "game/ui/DialogButton.h"

#include "game/ui/ConsoleCommandText.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogManager.h"
#include "game/ui/WidgetDrawing.h"
#include "game/ui/WidgetWorkers.h"
#include "game/ui/XmlAttributes.h"

#include "engine/2d/Sprite.h"

#include <tinyxml2.h>

#include <vector>

namespace {


} // namespace

DialogButton::DialogButton(DialogManager& owner)
    : DialogText(owner)
{
    // These are set after the base constructor has run, so they replace whatever worker it
    // installed.
    worker = DialogButtonWorker;
    showWorker = ButtonDefaultShow;
}

DialogButton::~DialogButton() = default;

uint32_t DialogButton::GetType() const
{
    return kKindButton;
}

void DialogButton::Load(const tinyxml2::XMLElement* element)
{
    DialogText::Load(element);
    ReadIntAttribute(element, "Normal", _entries[kNormalPicture]);
    ReadIntAttribute(element, "Active", _entries[kActivePicture]);
    ReadIntAttribute(element, "Flash", _entries[kFlashPicture]);
    if (const char* text = element->Attribute("Command"))
        command = text;
    if (const char* text = element->Attribute("CommandUnPress"))
        commandUnPress = text;
    // A present but empty Check attribute leaves the mode unchanged.
    if (const char* text = element->Attribute("Check"); text && *text) {
        _check = true;
        ReadIntAttribute(element, "Check", _entries[kCheckPicture]);
    }
    _activeColorGiven = false;
    if (const char* argb = element->Attribute("ActiveColorARGB")) {
        // The attribute lists A, R, G, B, so the array starts from the current colour in that
        // order. Color4F takes r, g, b, a, hence the reordering.
        float values[4] = {_activeColor.a, _activeColor.r, _activeColor.g, _activeColor.b};
        ReadFloatList(argb, values, 4);
        _activeColor = engine::Color4F(values[1], values[2], values[3], values[0]);
        _activeColorGiven = true;
    }
    bool placed = ReadIntAttribute(element, "TextureW", textureW);
    // placed goes last in each ||, so every read runs even after an earlier one succeeded.
    placed = ReadIntAttribute(element, "TextureH", textureH) || placed;
    placed = ReadFloatAttribute(element, "Angle", pictureAngle) || placed;
    ReadIntAttribute(element, "TimeToFlash", timeToFlash);
    ReadIntAttribute(element, "CountFlash", countFlash);
    ReadIntAttribute(element, "FlashEndStateOn", flashEndStateOn);
    // Any Name attribute at all turns the hooks on.
    if (element->Attribute("Name"))
        useHooks = 1;
    if (placed)
        Invalidate();
}

void DialogButton::Save(tinyxml2::XMLElement* element) const
{
    DialogItem::Save(element);
    // The size is written only as a pair of nonzero values; otherwise both attributes are removed
    // so older values do not linger in the element.
    if (textureW != 0 && textureH != 0) {
        element->SetAttribute("TextureW", textureW);
        element->SetAttribute("TextureH", textureH);
    } else {
        element->DeleteAttribute("TextureW");
        element->DeleteAttribute("TextureH");
    }
}

engine::Color4F DialogButton::GetColor() const
{
    // The active colour applies to both the active and checked states.
    return _state != kNormal && _activeColorGiven ? _activeColor : DialogText::GetColor();
}

void DialogButton::Invalidate()
{
    DialogText::Invalidate();
    for (ImageList& pictures : _pictures)
        LayoutImages(pictures);
}

void DialogButton::LoadImages()
{
    for (size_t i = 0; i < kPictureCount; ++i)
        SetPicture(static_cast<Picture>(i), _entries[i]);
}

void DialogButton::LayoutImages(ImageList& pictures)
{
    if (pictures.Empty())
        return;
    // Both sizes must be nonzero: textureW 64 with textureH 0 falls back to the item's w and h.
    const bool ownSize = textureW != 0 && textureH != 0;
    const float width = static_cast<float>(ownSize ? textureW : w);
    const float height = static_cast<float>(ownSize ? textureH : h);
    pictures.SetRotation(pictureAngle);
    const DialogRect rect = manager->UiToScreen(static_cast<float>(x), static_cast<float>(y), width, height);
    pictures.SetRect(engine::Rect(rect.x, rect.y, rect.w, rect.h));
}

void DialogButton::SetPicture(Picture picture, int32_t n)
{
    // The entry is kept even when it is 0, so a later LoadImages leaves that picture cleared.
    _entries[picture] = n;
    if (n == 0) {
        _pictures[picture].Clear();
        return;
    }
    _pictures[picture].LoadResource(n);
    LayoutImages(_pictures[picture]);
}

void DialogButton::SetActiveColor(const engine::Color4F& color)
{
    _activeColor = color;
    _activeColorGiven = true;
}

void DialogButton::SetChecked()
{
    // Only check buttons change state, but the relayout happens either way.
    if (_check && _state != kChecked)
        _state = kChecked;
    Relayout();
}

void DialogButton::ClearChecked()
{
    if (_check && _state == kChecked)
        _state = kNormal;
    Relayout();
}

void DialogButton::RunCommand() const
{
    // For a check button, the state is the one after Toggle. A button just unchecked (Normal or
    // Active) runs CommandUnPress, or Command when that is empty. A checked one runs Command. Any
    // other state set through SetState runs nothing. A plain button always runs Command.
    const std::string* text = &command;
    if (_check) {
        if (_state == kNormal || _state == kActive)
            text = commandUnPress.empty() ? &command : &commandUnPress;
        else if (_state != kChecked)
            return;
    }
    QueueConsoleCommand(text->c_str());
}

void DialogButton::StartFlash()
{
    if (_flashing)
        return;
    _flashing = true;
    _flashes = 0;
    _flashTicks = 0;
    _flashOn = false;
}

void DialogButton::RestartFlash()
{
    _flashing = false;
    StartFlash();
}

void DialogButton::StopFlash()
{
    _flashing = false;
    _flashOn = false;
}

// With timeToFlash 5, the phase flips every fifth tick. A value of 0 or less flips it every tick.
// A countFlash of 0 or less ends the flashing on the first tick.
void DialogButton::FlashTick()
{
    if (!_flashing)
        return;
    if (++_flashTicks >= timeToFlash) {
        _flashTicks = 0;
        _flashOn = !_flashOn;
        if (_flashOn)
            ++_flashes;
    }
    // It ends the moment the phase would turn on for the last time.
    if (_flashes >= countFlash) {
        _flashing = false;
        // The picture rests on or off as FlashEndStateOn says, and only then is the hook told.
        _flashOn = flashEndStateOn != 0;
        CallHook(kHookFlashEnded, 0);
    }
}

void DialogButton::OnHover()
{
    OnPointer(true);
}

void DialogButton::OnLeave()
{
    OnPointer(false);
}

void DialogButton::OnPointer(bool over)
{
    const int32_t before = _state;
    // A checked button stays checked under the pointer. _checkHover lets GetStatePicture show the
    // Active picture while the pointer is over it.
    if (_check) {
        if (_state != kChecked)
            _state = over ? kActive : kNormal;
        _checkHover = over ? 1 : 2;
    } else {
        _state = over ? kActive : kNormal;
    }
    // Every pointer move comes here: lay out again only for a new colour.
    if (_state != before)
        Relayout();
    // The hook hears every move, with 1 over the button and 0 on leaving.
    CallHook(kHookHover, over ? 1 : 0);
}

void DialogButton::Toggle(bool byKey)
{
    const int32_t before = _state;
    // A plain button's state is left as the pointer set it; only the flashing stops.
    if (_check) {
        if (_state == kChecked) {
            // The hot key of a checked button keeps it checked.
            if (!byKey)
                _state = kActive;
        } else {
            _state = kChecked;
        }
    }
    _flashing = false;
    _flashOn = false;
    if (_state != before)
        Relayout();
}

void DialogButton::Click(bool byKey)
{
    DialogItem* parent = parentId != 0 ? manager->FindItem(parentId) : nullptr;
    // The radio handling applies only when this check button is about to become checked and its
    // parent has the radio-group flag.
    if (parent && _check && _state != kChecked && (parent->flags & kFlagRadioGroup) != 0) {
        std::vector<DialogItem*> members;
        manager->GetChildren(parentId, members);
        // It is built on the stack because pointer events carry its address only for the duration
        // of the call.
        PointerEvent pointer{manager->pointerWindowPosition.x, manager->pointerWindowPosition.y};
        for (DialogItem* member : members) {
            DialogButton* other = member->AsButton();
            if (!other || other == this || !member->IsLive() || !other->_check || other->_state != kChecked)
                continue;
            // The old member clicks itself out (its unpress command runs).
            manager->CallItem(member->id, kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);
            other->_state = kNormal;
            other->Relayout();
        }
    }
    Toggle(byKey);
    // The command runs after Toggle, so it follows the new state.
    RunCommand();
    manager->CallItem(parentId, kEventReport, kReportButtonClicked, id);
    CallHook(kHookClicked, 0);
    manager->PlaySound(kDialogSoundClick);
}

ImageList* DialogButton::GetStatePicture()
{
    switch (_state) {
    case kNormal:
        return &_pictures[kNormalPicture];
    case kActive:
        return &_pictures[kActivePicture];
    case kChecked:
        // The Check picture shows when the pointer is not over the button (also before it ever
        // entered) and a Check entry exists; otherwise the Active picture shows.
        return _checkHover != 1 && _entries[kCheckPicture] != 0 ? &_pictures[kCheckPicture]
                                                                 : &_pictures[kActivePicture];
    default:
        return nullptr;
    }
}

int32_t DialogButtonWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogButton* button = item->AsButton();
    // Items that are not buttons go straight to the text worker.
    if (!button)
        return DialogTextWorker(item, event, a, p);
    DialogManager& manager = *item->manager;
    switch (event) {
    case kEventOpened:
        button->LoadImages();
        break;
    case kEventPointerMoved:
        button->OnHover();
        break;
    case kEventPointerEntered:
        button->OnHover();
        // The parent gets the event number itself as the report code.
        manager.CallItem(item->parentId, kEventReport, kEventPointerEntered, item->id);
        break;
    case kEventPointerLeft:
        button->OnLeave();
        manager.CallItem(item->parentId, kEventReport, kEventPointerLeft, item->id);
        break;
    case kEventKeyDown:
        // The key must match; keyCtrl -1 needs no modifier, and any other value must be held as
        // well.
        if (a == item->key && (item->keyCtrl == -1 || manager.GetKeyRepeat().IsHeld(item->keyCtrl)))
            button->Click(true);
        break;
    case kEventLeftUp:
        button->Click(false);
        break;
    default:
        break;
    }
    // The click may have destroyed the button's dialog; the item stays
    // allocated until the tick's end.
    return DialogTextWorker(item, event, a, p);
}

void ButtonDefaultShow(DialogItem* item)
{
    DialogButton* button = item->AsButton();
    if (!button)
        return;
    {
        // The pictures draw inside the clip's scope, which closes before the text draws.
        ItemClip clip(*item);
        if (ImageList* pictures = button->GetStatePicture())
            VisitNode(pictures->GetCurrentImage());
        if (button->IsFlashOn())
            VisitNode(button->GetPicture(DialogButton::kFlashPicture).GetCurrentImage());
    }
    // The text is drawn only when there are characters to show.
    if (button->GetCharCount(false) != 0)
        DialogTextShow(item);
}
