// The dialog manager's input routing and its frame passes: pointer, wheel
// and keys with focus, capture and hover; key repeat; the 40 ms update; the
// draw of the items and the cursor; the interface's sounds.

#include "game/ui/DialogManager.h"

#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/WidgetDrawing.h"
#include "game/render3d/SoundPlayer.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;
// Bits of axisMode; both may be set at once.
constexpr uint32_t kAxisHorizontal = 1;
constexpr uint32_t kAxisVertical = 2;
// Key codes that UpdateKeyRepeat treats specially.
constexpr int32_t kKeyPrint = 3;
constexpr int32_t kKeyF11 = 57;
constexpr int32_t kKeyF12 = 58;
constexpr int32_t kKeyGrave = 123;
const char* const kGameDialog = "Game";

// The dialogs that take Escape before anything else, in this order. The
// hero's and the robot's panels are not among them: their HUD buttons
// slide them out.
const char* const kEscapeDialogs[] = {
    "Help",      "StartMsg", "QuestionMsgSmall", "QuestionMsgMiddle", "QuestionMsgBig",
    "GlobalMap", "Quests",   "Repair",           "ItemsAmount",       "RobotBuyConfirm",
};

// The item is a tooltip or lies inside one.
bool InToolTips(const DialogManager& manager, const DialogItem& item)
{
    // Walks the item and then its parents by parentId. A parentId of 0 or a parent not found ends
    // the walk.
    for (const DialogItem* at = &item; at; at = at->parentId != 0 ? manager.FindItem(at->parentId) : nullptr) {
        if (at->GetType() == DialogItem::kKindToolTips)
            return true;
    }
    return false;
}

} // namespace

// The first open dialog in kEscapeDialogs order wins.
DialogItem* DialogManager::FindEscapeDialogRoot()
{
    for (const char* dialogName : kEscapeDialogs) {
        if (IsOpen(dialogName))
            return GetDialogInfo(dialogName)->openRoot;
    }
    return nullptr;
}

DialogItem* DialogManager::GameRoot() const
{
    return GetScreenSet().GetGamePanel().root;
}

// Deltas come from the previous window position and are truncated toward zero.
void DialogManager::OnMouseMove(int32_t x, int32_t y)
{
    int32_t dx = static_cast<int32_t>(static_cast<float>(x) - pointerWindowPosition.x);
    int32_t dy = static_cast<int32_t>(static_cast<float>(y) - pointerWindowPosition.y);
    pointerWindowPosition = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    pointerUiPosition = ScreenToUi(pointerWindowPosition.x, pointerWindowPosition.y);
    // A dragged control takes the other axis's motion at half weight.
    if ((axisMode & kAxisHorizontal) != 0 && dy != 0) {
        dx += dy / 2;
        dy = 0;
    }
    if ((axisMode & kAxisVertical) != 0 && dx != 0) {
        dy += dx / 2;
        dx = 0;
    }
    // Motion folded to zero sends nothing; e.g. dy=1 in horizontal mode adds 1/2=0.
    if (dx != 0 || dy != 0)
        DispatchPointer(0.0f, kEventPointerMoved, static_cast<float>(dx), static_cast<float>(dy));
}

// Buttons other than left and right return 0 and change no state. Every press or release clears
// the long-press flag. Held time is in seconds: a press at 1000 ms and a release at 2500 ms give
// 1.5. A release with no recorded press measures from 0.
int32_t DialogManager::OnMouseButton(int32_t button, bool pressed)
{
    const int32_t clock = Now();
    int32_t* downTime = nullptr;
    bool* longPressSent = nullptr;
    uint32_t downEvent = 0;
    uint32_t upEvent = 0;
    if (button == kLeftButton) {
        downTime = &leftDownTime;
        longPressSent = &leftLongPressSent;
        downEvent = kEventLeftDown;
        upEvent = kEventLeftUp;
    } else if (button == kRightButton) {
        downTime = &rightDownTime;
        longPressSent = &rightLongPressSent;
        downEvent = kEventRightDown;
        upEvent = kEventRightUp;
    } else {
        return 0;
    }
    *longPressSent = false;
    if (pressed) {
        *downTime = clock;
        return DispatchPointer(0.0f, downEvent, 0.0f, 0.0f);
    }
    const float held = static_cast<float>(clock - *downTime) / 1000.0f;
    *downTime = 0;
    return DispatchPointer(held, upEvent, 0.0f, 0.0f);
}

// record lives on the stack, so its address passed as an integer is only valid during the Call.
// heldSeconds holds the press length only while the event is delivered. An enabled captured item
// takes the event alone, with no hover changes. A disabled one falls through to normal routing.
int32_t DialogManager::DispatchPointer(float held, uint32_t event, float first, float second)
{
    PointerEvent record{pointerWindowPosition.x, pointerWindowPosition.y, first, second, held};
    const intptr_t a = reinterpret_cast<intptr_t>(&record);
    int32_t answer = 0;
    heldSeconds = held;
    DialogItem* captured = capturedId != 0 ? _itemMap.Find(capturedId) : nullptr;
    if (captured && captured->IsEnabled()) {
        answer = captured->Call(event, a, 0);
        heldSeconds = 0.0f;
        return answer;
    }

    DialogItem* target = FindItemAtCursor();
    // Reduced interface sends everything to the item whose id follows the game panel root's.
    if (reducedInterface) {
        if (DialogItem* game = GameRoot())
            target = _itemMap.Find(game->id + 1);
    }
    // Leave goes out before enter. No target with a hovered item sends leave and clears hoveredId.
    if (hoveredId != 0 && (!target || target->id != hoveredId)) {
        if (DialogItem* left = _itemMap.Find(hoveredId))
            left->Call(kEventPointerLeft, 0, 0);
    }
    // The item left may have destroyed the target.
    if (target && !target->IsLive())
        target = nullptr;
    if (target && target->id != hoveredId)
        target->Call(kEventPointerEntered, 0, 0);
    hoveredId = target ? target->id : 0;
    // Liveness is checked again because the entered handler may also have destroyed the target.
    if (target && target->IsLive() && target->IsEnabled())
        answer = target->Call(event, a, 0);
    heldSeconds = 0.0f;
    return answer;
}

// Searches from the end of the draw order down to index 1, so later-drawn items win. An empty or
// one-item order gives null.
DialogItem* DialogManager::FindItemAtCursor() const
{
    // The first item of the draw order is never a candidate.
    for (size_t i = _drawOrder.size(); i > 1; --i) {
        DialogItem* item = _drawOrder[i - 1];
        if (item->IsLive() && item->IsEnabled() && item->IsVisible()
            && item->HitTest(pointerUiPosition.x, pointerUiPosition.y))
            return item;
    }
    return nullptr;
}

// A negative value is back; zero and positive are forward. Captured, then hovered, then the open
// Game root get the event, and each step stops once kHandled comes back. The Game root's answer is
// ignored.
void DialogManager::OnScroll(int32_t value)
{
    const uint32_t event = value < 0 ? kEventWheelBack : kEventWheelForward;
    DialogItem* captured = capturedId != 0 ? _itemMap.Find(capturedId) : nullptr;
    if (captured && captured->IsEnabled() && captured->Call(event, 1, 0) == kHandled)
        return;
    DialogItem* target = FindItemAtCursor();
    if (target && target->IsEnabled() && target->Call(event, 1, 0) == kHandled)
        return;
    if (IsOpen(kGameDialog))
        GetDialogInfo(kGameDialog)->openRoot->Call(event, 1, 0);
}

void DialogManager::TrackKey(uint32_t event, int32_t keyCode)
{
    _keyRepeat.Track(event, keyCode, Now());
}

bool DialogManager::OnKey(uint32_t event, int32_t keyCode)
{
    // Repeats come from the tracker itself, so tracking them again would reset their timing.
    if (event != kEventKeyRepeat)
        TrackKey(event, keyCode);
    // A focused id takes every key, even when its item is no longer found.
    if (focusedId != 0) {
        if (DialogItem* focused = _itemMap.Find(focusedId))
            focused->Call(event, keyCode, 0);
        return true;
    }
    // Hidden and disabled items keep their hot keys.
    const size_t count = _drawOrder.size();
    // From the start of the draw order. keyCtrl -1 means no modifier is needed; otherwise that key
    // must be held. The first match consumes the key.
    for (size_t i = 0; i < count && i < _drawOrder.size(); ++i) {
        DialogItem* item = _drawOrder[i];
        if (item->IsLive() && item->key == keyCode
            && (item->keyCtrl == -1 || _keyRepeat.IsHeld(item->keyCtrl))) {
            item->Call(event, keyCode, 0);
            return true;
        }
    }
    if (IsOpen(kGameDialog))
        GetDialogInfo(kGameDialog)->openRoot->Call(event, keyCode, 0);
    // Always true, so callers cannot tell whether anything handled the key.
    return true;
}

void DialogManager::SendEscapeDown()
{
    if (DialogItem* root = FindEscapeDialogRoot())
        root->Call(kEventKeyDown, kDialogKeyEscape, 0);
    else
        OnKey(kEventKeyDown, kDialogKeyEscape);
}

// A NextRepeat of 0 means the key is not being repeated. With interval 100 and next 1000, clock
// 1100 waits and clock 1101 fires, making 1101 the new next. The grave key never repeats. Print,
// F11 and F12 reset their timer and count as repeated but send nothing.
bool DialogManager::UpdateKeyRepeat(int32_t clock)
{
    bool repeated = false;
    for (int32_t key = 0; key < KeyRepeat::kKeyCount; ++key) {
        const int32_t next = _keyRepeat.NextRepeat(key);
        if (key == kKeyGrave || next == 0 || clock - next <= _keyRepeat.interval)
            continue;
        if (key == kDialogKeyEscape) {
            // As fresh presses: each closes the next dialog of the list.
            SendEscapeDown();
        } else if (key != kKeyPrint && key != kKeyF11 && key != kKeyF12) {
            OnKey(kEventKeyRepeat, key);
        }
        _keyRepeat.SetNextRepeat(key, clock);
        repeated = true;
    }
    return repeated;
}

// The gaining item is told before the losing one. It gets the former id, and the loser gets both
// ids. Returns the former id, or 0 when id is already focused. Passing 0 clears focus.
int32_t DialogManager::SetFocus(int32_t id)
{
    if (id == focusedId)
        return 0;
    const int32_t former = focusedId;
    focusedId = id;
    if (id != 0) {
        if (DialogItem* gained = _itemMap.Find(id))
            gained->Call(kEventFocusGained, former, 0);
    }
    if (former != 0) {
        if (DialogItem* lost = _itemMap.Find(former))
            lost->Call(kEventFocusLost, former, id);
    }
    return former;
}

bool DialogManager::Update()
{
    const int32_t clock = Now();
    // Sent once per press: the flag stays set until OnMouseButton clears it.
    if (leftDownTime != 0 && !leftLongPressSent && clock - leftDownTime > kLongPressMs) {
        leftLongPressSent = true;
        DispatchPointer(0.0f, kEventLeftHeld, 0.0f, 0.0f);
    }
    if (rightDownTime != 0 && !rightLongPressSent && clock - rightDownTime > kLongPressMs) {
        rightLongPressSent = true;
        DispatchPointer(0.0f, kEventRightHeld, 0.0f, 0.0f);
    }

    // Only items live at the start are snapshot, so items created during the pass wait for the
    // next one.
    _updateList.clear();
    for (DialogItem* item : _drawOrder) {
        if (item->IsLive())
            _updateList.push_back(item);
    }
    // Items destroyed during the pass keep their turn: nothing is freed
    // before the purge.
    _updating = true;
    for (DialogItem* item : _updateList) {
        // An item with a loopWorker gets it instead of the tick event.
        if (item->loopWorker) {
            item->loopWorker(item);
        } else if (item->Call(kEventTick, 0, 0) == kStopUpdatePass) {
            _updating = false;
            return false;
        }
    }
    _updating = false;
    PurgeDeleted();
    return true;
}

bool DialogManager::Draw()
{
    // Draws only the game view, chat display and chat input, then the cursor. Without a game panel
    // root it falls through to the full draw.
    if (reducedInterface) {
        if (const ScreenSet::GamePanel game = GetScreenSet().GetGamePanel(); game.root) {
            DialogItem* view = _itemMap.Find(game.root->id + 1);
            for (DialogItem* item : {view, game.chatDisplay, game.chatInput}) {
                if (item && item->showWorker)
                    item->showWorker(item);
            }
            DrawCursor();
            return true;
        }
    }
    // Tooltips go over every dialog, also over a window their button opened
    // after they were brought to the front.
    std::vector<DialogItem*> tips;
    const size_t count = _drawOrder.size();
    // count is fixed at the start, so items added while drawing wait for the next frame. The size
    // check stops early if the order shrinks.
    for (size_t i = 0; i < count && i < _drawOrder.size(); ++i) {
        DialogItem* item = _drawOrder[i];
        if (!item->showWorker || !item->IsVisible() || !item->IsLive())
            continue;
        if (InToolTips(*this, *item))
            tips.push_back(item);
        else
            item->showWorker(item);
    }
    for (DialogItem* item : tips)
        item->showWorker(item);
    DrawCursor();
    return true;
}

// A hovered item's mouseShader overrides the default, and the resource reloads only when the
// wanted cursor changes. The image is centred on the pointer at _scale: a 32x32 image at scale 2
// with the pointer at 100,100 gets the rect 68,68,64,64.
void DialogManager::DrawCursor()
{
    if (!cursorOn)
        return;
    int32_t wanted = defaultCursor;
    if (DialogItem* hovered = hoveredId != 0 ? _itemMap.Find(hoveredId) : nullptr; hovered && hovered->mouseShader != 0)
        wanted = hovered->mouseShader;
    if (wanted != _cursorLoaded) {
        _cursorImages.LoadResource(wanted);
        _cursorLoaded = wanted;
    }
    engine::Sprite* image = _cursorImages.GetCurrentImage();
    if (!image)
        return;
    const engine::Size size = _cursorImages.GetImageSize();
    const float w = size.width * _scale;
    const float h = size.height * _scale;
    _cursorImages.SetRect(engine::Rect(pointerWindowPosition.x - w / 2.0f, pointerWindowPosition.y - h / 2.0f, w, h));
    VisitNode(image);
}

// Unknown indexes return -1. The host volume is divided by 100, so 75 plays at 0.75.
int32_t DialogManager::PlaySound(int32_t n)
{
    const char* soundName = _sounds.GetName(n);
    if (!soundName)
        return -1;
    return SoundPlayer::GetInstance()->Play(static_cast<float>(_host->GetSoundVolume()) / 100.0f, soundName, false);
}

int32_t DialogManager::PlayMusic(int32_t n)
{
    // Unknown indexes return -1 without touching the music.
    const char* soundName = _sounds.GetName(n);
    if (!soundName)
        return -1;
    return SoundPlayer::GetInstance()->PlayMusic(soundName);
}

// A free function, not a member, so it uses no manager state.
void StopMusic()
{
    SoundPlayer::GetInstance()->StopMusic();
}
