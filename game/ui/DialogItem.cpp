/*
 * Implements the base dialog item. It reads and writes the layout attributes every item shares,
 * walks its subtree through the manager to show, hide and move it, keeps its window rectangle and
 * viewport, and dispatches events to its worker. Children, presets, focus and coordinate
 * conversion are all reached through the item's manager pointer, so the manager must outlive the
 * item. Hide and Show pair through savedFlags, and Invalidate marks the cached rectangle for
 * GetScreenRect to recompute. The default worker passes pointer and focus events up to the parent
 * and key presses down to the children, while the loop worker runs dragging and the time to live
 * each tick.
 */
#include "game/ui/DialogItem.h"

#include "game/base/KeyNames.h"
#include "game/base/StringHash.h"
#include "game/base/StringHelpers.h"
#include "game/ui/DialogManager.h"
#include "game/ui/XmlAttributes.h"
#include "game/render3d/RenderLayers.h"

#include "engine/base/Director.h"
#include "engine/renderer/DrawPrimitives.h"
#include "engine/renderer/Renderer.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// When all four viewport values are below this magnitude they count as zero, so SetViewport drops
// the viewport instead of keeping an empty one.
constexpr float kViewportEpsilon = 1.1920929e-7f;

// Matches the exact kind code, so a class whose GetType returns a code not listed here writes the
// generic "<Item" tag.
const char* tagOfKind(uint32_t kind)
{
    switch (kind) {
    case DialogItem::kKindImage:
        return "<Image";
    case DialogItem::kKindProgress:
        return "<Progress";
    case DialogItem::kKindProgressControl:
        return "<ProgressControl";
    case DialogItem::kKindText:
        return "<Text";
    case DialogItem::kKindButton:
        return "<Button";
    case DialogItem::kKindSlider:
        return "<Slider";
    case DialogItem::kKindList:
        return "<List";
    case DialogItem::kKindModel:
        return "<Model";
    case DialogItem::kKindToolTips:
        return "<ToolTips";
    case DialogItem::kKindTextField:
        return "<TextField";
    default:
        return "<Item";
    }
}

void setFlag(uint32_t& flags, uint32_t flag, bool on)
{
    flags = on ? flags | flag : flags & ~flag;
}

// "OFF" clears the flag, "ON" sets it; the number attribute sets it when
// not 0.
void readSwitch(const tinyxml2::XMLElement* element, const char* word, const char* number, uint32_t flag,
                uint32_t& flags)
{
    // When both the word and the number attribute are present, the number is applied second and
    // wins; any word other than "ON" or "OFF" leaves the flag as it was.
    if (const char* text = element->Attribute(word)) {
        if (std::strcmp(text, "OFF") == 0)
            setFlag(flags, flag, false);
        else if (std::strcmp(text, "ON") == 0)
            setFlag(flags, flag, true);
    }
    int32_t value = 0;
    if (ReadIntAttribute(element, number, value))
        setFlag(flags, flag, value != 0);
}

// Writes a number, or removes the attribute when it is 0.
void writeNumber(tinyxml2::XMLElement* element, const char* name, int32_t value)
{
    if (value == 0)
        element->DeleteAttribute(name);
    else
        element->SetAttribute(name, value);
}

// An empty string removes the attribute, which matches Load: it sets these fields only when the
// attribute exists.
void writeText(tinyxml2::XMLElement* element, const char* name, const std::string& value)
{
    if (value.empty())
        element->DeleteAttribute(name);
    else
        element->SetAttribute(name, value.c_str());
}

} // namespace

// Every new item starts with the default event and loop workers and no show worker; Load may
// replace them.
DialogItem::DialogItem(DialogManager& owner)
    : manager(&owner)
    , worker(DialogItemDefaultWorker)
    , loopWorker(DialogItemLoopWorker)
{
}

DialogItem::~DialogItem() = default;

void DialogItem::Invalidate()
{
    screenRectStale = true;
}

uint32_t DialogItem::GetType() const
{
    return kKindItem;
}

void DialogItem::GetXmlTag(std::string& text) const
{
    text += tagOfKind(GetType());
    // A root has parentId 0 and writes its full id. Any other item subtracts its root's id, e.g.
    // id 1005 under a root of id 1000 writes Id=5.
    const int32_t rootId = parentId == 0 ? 0 : manager->GetRootId(id);
    AppendFormat(text, " Id=%i", id - rootId);
    if (!name.empty())
        AppendFormat(text, " Name=%s", name.c_str());
    text += " >";
}

void DialogItem::Load(const tinyxml2::XMLElement* element)
{
    if (!ReadIntAttribute(element, "Id", id)) {
        // A word in place of the number names the item; the factory numbers it.
        name = AttributeText(element, "Id");
        id = -1;
    }
    // A Name attribute overrides any name taken from a non-numeric Id.
    if (const char* text = element->Attribute("Name"))
        name = text;

    const RectPreset* preset = nullptr;
    if (const char* rectName = element->Attribute("Rect"))
        preset = manager->FindRectPreset(rectName);
    // A Rect naming a known preset replaces all four of X, Y, W and H; an unknown or absent preset
    // name falls back to the separate attributes.
    if (preset) {
        x = preset->x;
        y = preset->y;
        w = preset->w;
        h = preset->h;
    } else {
        ReadIntAttribute(element, "X", x);
        ReadIntAttribute(element, "Y", y);
        ReadIntAttribute(element, "W", w);
        ReadIntAttribute(element, "H", h);
    }

    // Only the exact words LEFT/RIGHT and TOP/BOTTOM change the alignment; any other text keeps
    // the current value.
    if (const char* align = element->Attribute("HAlignAdd")) {
        if (std::strcmp(align, "LEFT") == 0)
            hAlignAdd = 1;
        else if (std::strcmp(align, "RIGHT") == 0)
            hAlignAdd = 2;
    }
    if (const char* align = element->Attribute("VAlignAdd")) {
        if (std::strcmp(align, "TOP") == 0)
            vAlignAdd = 1;
        else if (std::strcmp(align, "BOTTOM") == 0)
            vAlignAdd = 2;
    }
    ReadIntAttribute(element, "MouseShader", mouseShader);
    ReadIntAttribute(element, "InnerBorderW", innerBorderW);
    ReadIntAttribute(element, "InnerBorderH", innerBorderH);

    DialogRect clip;
    const RectPreset* clipPreset = nullptr;
    if (const char* clipName = element->Attribute("Viewport"))
        clipPreset = manager->FindRectPreset(clipName);
    if (clipPreset) {
        clip = DialogRect{static_cast<float>(clipPreset->x), static_cast<float>(clipPreset->y),
                          static_cast<float>(clipPreset->w), static_cast<float>(clipPreset->h)};
    } else {
        ReadFloatAttribute(element, "VpX", clip.x);
        ReadFloatAttribute(element, "VpY", clip.y);
        ReadFloatAttribute(element, "VpW", clip.w);
        ReadFloatAttribute(element, "VpH", clip.h);
    }
    // The viewport is set only when both sides exceed one unit, and it is shrunk by the inner
    // border on each side. For example, VpX=10, VpW=100 and InnerBorderW=5 give x 15 and width 90;
    // Save adds the border back.
    if (clip.w > 1.0f && clip.h > 1.0f) {
        SetViewport(DialogRect{clip.x + static_cast<float>(innerBorderW), clip.y + static_cast<float>(innerBorderH),
                               clip.w - 2.0f * static_cast<float>(innerBorderW),
                               clip.h - 2.0f * static_cast<float>(innerBorderH)});
    }

    if (const char* keyName = element->Attribute("Key"))
        key = GetKeyCodeByName(keyName);
    if (const char* keyName = element->Attribute("KeyCtrl"))
        keyCtrl = GetKeyCodeByName(keyName);

    const WorkerRegistry& registry = manager->GetWorkers();
    // A found worker clears the loop and show workers, but WorkerLoop and WorkerShow are read
    // afterwards and can set them again. An unknown name falls back to the default worker and
    // keeps the current loop worker.
    if (const char* workerText = element->Attribute("Worker")) {
        workerName = workerText;
        if (DialogWorker found = registry.FindWorker(workerName)) {
            // A named worker ticks with event 4 and draws only through WorkerShow.
            worker = found;
            loopWorker = nullptr;
            showWorker = nullptr;
        } else {
            worker = DialogItemDefaultWorker;
        }
    }
    if (const char* loopName = element->Attribute("WorkerLoop"))
        loopWorker = registry.FindLoopWorker(loopName);
    if (const char* showName = element->Attribute("WorkerShow"))
        showWorker = registry.FindShowWorker(showName);

    readSwitch(element, "FlagVisible", "VIS", kFlagVisible, flags);
    readSwitch(element, "FlagEnabled", "ENB", kFlagEnabled, flags);
    const char* radio = element->Attribute("RadioGroup");
    // Any non-empty RadioGroup text sets the flag; a missing or empty one clears it.
    setFlag(flags, kFlagRadioGroup, radio && *radio);

    // Reset first, so an element without UseHooks leaves hooks off and SetHook stores nothing.
    useHooks = 0;
    ReadIntAttribute(element, "UseHooks", useHooks);

    timeToLive = -1;
    uint32_t lifeMs = 0;
    // The lifetime counts 40 ms update ticks: 1000 ms gives 25 ticks, and anything from 1 to 39 ms
    // becomes one tick. A value of 0 or no attribute keeps -1, meaning no limit.
    if (ReadUnsignedAttribute(element, "TimeLife_ms", lifeMs) && lifeMs != 0) {
        constexpr uint32_t kTickMs = 40;
        timeToLive = lifeMs >= kTickMs ? static_cast<int32_t>(std::min<uint32_t>(lifeMs / kTickMs, INT32_MAX)) : 1;
    }

    ReadIntAttribute(element, "Move", move);
    if (const char* info = element->Attribute("Info")) {
        infoKey = info;
        // The localized text is looked up once here; infoKey is kept so that Save writes the key
        // back, not the text.
        infoText = manager->GetLocalization().Get(infoKey);
    }
}

void DialogItem::Save(tinyxml2::XMLElement* element) const
{
    // An item without size drops its position attributes entirely.
    if (w == 0 || h == 0) {
        for (const char* attribute : {"X", "Y", "W", "H"})
            element->DeleteAttribute(attribute);
    } else {
        writeNumber(element, "X", x);
        writeNumber(element, "Y", y);
        writeNumber(element, "W", w);
        writeNumber(element, "H", h);
    }
    // Preset names are always removed because the resolved rectangles are written as plain numbers
    // instead.
    element->DeleteAttribute("Rect");
    writeNumber(element, "MouseShader", mouseShader);
    writeNumber(element, "InnerBorderW", innerBorderW);
    writeNumber(element, "InnerBorderH", innerBorderH);
    if (viewport) {
        const DialogRect& clip = viewport->ui;
        writeNumber(element, "VpX", static_cast<int32_t>(clip.x - static_cast<float>(innerBorderW)));
        writeNumber(element, "VpY", static_cast<int32_t>(clip.y - static_cast<float>(innerBorderH)));
        writeNumber(element, "VpW", static_cast<int32_t>(clip.w + 2.0f * static_cast<float>(innerBorderW)));
        writeNumber(element, "VpH", static_cast<int32_t>(clip.h + 2.0f * static_cast<float>(innerBorderH)));
    } else {
        for (const char* attribute : {"VpX", "VpY", "VpW", "VpH"})
            element->DeleteAttribute(attribute);
    }
    element->DeleteAttribute("Viewport");
    // Written as 1 or 0 rather than through writeNumber, so a cleared flag stays as an explicit 0
    // instead of being removed.
    element->SetAttribute("VIS", IsVisible() ? 1 : 0);
    element->SetAttribute("ENB", IsEnabled() ? 1 : 0);
    const bool radio = (flags & kFlagRadioGroup) != 0;
    // An existing RadioGroup value is left as it is while the flag is set, so its text survives;
    // only a missing one is written as 1.
    if (element->Attribute("RadioGroup") && !radio)
        element->DeleteAttribute("RadioGroup");
    else if (!element->Attribute("RadioGroup") && radio)
        element->SetAttribute("RadioGroup", 1);
    writeNumber(element, "UseHooks", useHooks);
    writeNumber(element, "Move", move);
    writeText(element, "Info", infoKey);
    writeText(element, "Name", name);
    writeText(element, "Worker", workerName);
}

void DialogItem::Show()
{
    // Acts only on a hidden item. Children are shown first, then the flags saved by Hide are OR-ed
    // back in, restoring enabled and visible as they were while keeping bits set since.
    if ((flags & kFlagHidden) == 0)
        return;
    std::vector<DialogItem*> children;
    manager->GetChildren(id, children);
    for (DialogItem* child : children)
        child->Show();
    flags = (flags & ~kFlagHidden) | savedFlags;
}

void DialogItem::Hide()
{
    // A second Hide returns here, so savedFlags still holds the flags from before the first one.
    if ((flags & kFlagHidden) != 0)
        return;
    std::vector<DialogItem*> children;
    manager->GetChildren(id, children);
    for (DialogItem* child : children)
        child->Hide();
    savedFlags = flags;
    flags = (flags & ~(kFlagEnabled | kFlagVisible)) | kFlagHidden;
}

void DialogItem::MoveBy(int32_t dx, int32_t dy, bool moveViewport)
{
    std::vector<DialogItem*> children;
    manager->GetChildren(id, children);
    for (DialogItem* child : children)
        child->MoveBy(dx, dy, moveViewport);
    // Children move first. An item with zero width or height keeps its own position and only
    // passes the move on.
    if (w != 0 && h != 0) {
        x += dx;
        y += dy;
        Invalidate();
    }
    // The viewport moves only when asked, and its window rectangle is then recomputed from the
    // moved UI rectangle.
    if (viewport && moveViewport) {
        viewport->ui.x += static_cast<float>(dx);
        viewport->ui.y += static_cast<float>(dy);
        const DialogRect& clip = viewport->ui;
        viewport->screen = manager->UiToScreen(clip.x, clip.y, clip.w, clip.h);
    }
    if (useHooks)
        CallHook(kHookMoved, 0);
}

bool DialogItem::HitTest(float pointX, float pointY) const
{
    // Bounds are inclusive: with x 10 and w 20, both 10 and 30 hit.
    return static_cast<float>(x) <= pointX && pointX <= static_cast<float>(x + w) && static_cast<float>(y) <= pointY
        && pointY <= static_cast<float>(y + h);
}

bool DialogItem::Focus()
{
    manager->SetFocus(id);
    return true;
}

bool DialogItem::ReleaseFocus()
{
    // The focus is cleared before the event goes out, so the worker handling the focus loss
    // already sees no focused item.
    if (manager->focusedId != id)
        return false;
    manager->focusedId = 0;
    Call(kEventFocusLost, id, 0);
    return true;
}

DialogItem* DialogItem::FindChild(const std::string& childName) const
{
    if (childName.empty())
        return nullptr;
    // A linear scan of the manager's draw order that skips deleted items and the item itself.
    for (DialogItem* candidate : manager->GetDrawOrder()) {
        if (candidate->IsLive() && candidate->parentId == id && candidate != this && candidate->name == childName)
            return candidate;
    }
    return nullptr;
}

DialogHook DialogItem::SetHook(uint32_t hookId, DialogHook hook)
{
    if (!useHooks)
        return nullptr;
    // operator[] creates the slot on first use, so the first SetHook for an id returns null.
    DialogHook& slot = hooks[hookId];
    DialogHook replaced = slot;
    slot = hook;
    return replaced;
}

void DialogItem::CallHook(uint32_t hookId, intptr_t argument)
{
    if (!useHooks)
        return;
    auto found = hooks.find(hookId);
    // A stored null callback is skipped.
    if (found != hooks.end() && found->second)
        found->second(this, argument);
}

void DialogItem::SetViewport(const DialogRect& uiRect)
{
    const bool empty = std::fabs(uiRect.x) < kViewportEpsilon && std::fabs(uiRect.y) < kViewportEpsilon
        && std::fabs(uiRect.w) < kViewportEpsilon && std::fabs(uiRect.h) < kViewportEpsilon;
    if (empty) {
        viewport.reset();
        return;
    }
    // The viewport is allocated once and reused on later calls; its window rectangle is recomputed
    // each time from the UI one.
    if (!viewport)
        viewport = std::make_unique<DialogViewport>();
    viewport->ui = uiRect;
    viewport->screen = manager->UiToScreen(uiRect.x, uiRect.y, uiRect.w, uiRect.h);
}

bool DialogItem::IsInViewport(int32_t left, int32_t top, int32_t width, int32_t height) const
{
    if (!viewport)
        return true;
    // Tests only the top-left and bottom-right corners. For example, a viewport at 0,0 of size 100
    // accepts an item at 10,10 of size 90 but not one of size 91.
    const DialogRect& clip = viewport->ui;
    auto inside = [&clip](float px, float py) {
        return clip.x <= px && px <= clip.x + clip.w && clip.y <= py && py <= clip.y + clip.h;
    };
    return inside(static_cast<float>(left), static_cast<float>(top))
        && inside(static_cast<float>(left + width), static_cast<float>(top + height));
}

const DialogRect& DialogItem::GetScreenRect()
{
    // The rectangle is recomputed only on first use or after Invalidate, so changing x, y, w or h
    // directly without Invalidate leaves a stale rectangle.
    if (screenRectStale) {
        screenRect = manager->UiToScreen(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                         static_cast<float>(h));
        screenRectStale = false;
    }
    return screenRect;
}

void DialogItem::DrawFrame()
{
    engine::Director* director = engine::Director::getInstance();
    // The renderer's queued work is rendered before the outline is drawn with the immediate
    // drawing primitives.
    if (engine::Renderer* renderer = director->getRenderer())
        renderer->render();
    const DialogRect& rect = GetScreenRect();
    engine::DrawPrimitives::setDrawColor4F(1.0f, 1.0f, 1.0f, 1.0f);
    engine::DrawPrimitives::drawRect(engine::Vec2(rect.x, FlipY(rect.y)),
                                     engine::Vec2(rect.x + rect.w, FlipY(rect.y + rect.h)));
}

int32_t DialogItem::Call(uint32_t event, intptr_t a, intptr_t p)
{
    if (!worker)
        return kNotHandled;
    // _workerDepth counts the nested worker calls on the manager while this one runs.
    ++manager->_workerDepth;
    const int32_t answer = worker(this, event, a, p);
    --manager->_workerDepth;
    return answer;
}

int32_t DialogItem::FindVariable(const char* variableName) const
{
    // A null name is hashed as the empty string.
    auto found = variables.find(StringHash(variableName ? variableName : ""));
    return found == variables.end() ? 0 : found->second;
}

void DialogItem::SetVariable(uint32_t nameHash, int32_t value)
{
    // A value of 0 is erased rather than stored, so the map holds only non-zero values, and
    // FindVariable's 0 for a missing name agrees with that.
    if (value == 0)
        variables.erase(nameHash);
    else
        variables[nameHash] = value;
}

int32_t DialogItemDefaultWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DialogManager& manager = *item->manager;
    switch (event) {
    // Relays out text-family items and calls the opened hook, then still answers not handled.
    case kEventOpened:
        if (item->IsTextFamily())
            item->RelayoutText();
        item->CallHook(DialogItem::kHookOpened, 0);
        return kNotHandled;
    case kEventLeftDown:
        // A draggable item (move 1) enters the dragging state and remembers the pointer, then is
        // reported like the other pointer events.
        if (item->move != 0) {
            item->move = 2;
            item->dragX = static_cast<int32_t>(manager.pointerUiPosition.x);
            item->dragY = static_cast<int32_t>(manager.pointerUiPosition.y);
        }
        [[fallthrough]];
    case kEventClosing:
    case kEventLeftHeld:
    case kEventLeftUp:
    case kEventRightDown:
    case kEventRightHeld:
    case kEventRightUp:
    case 11:
    case 12:
    case kEventPointerEntered:
    case kEventPointerLeft:
        // These reach the parent as a report, with the original event in a and this item's id in
        // p; the parent's answer is returned.
        return manager.CallItem(item->parentId, kEventReport, static_cast<intptr_t>(event), item->id);
    case kEventWheelBack:
    case kEventWheelForward:
    case kEventReport:
    case kEventTooltipQuery:
    case kEventScreenQuery:
    case kEventFocusGained:
    case kEventFocusLost:
        // Passed to the parent unchanged, so they go on upward through each parent whose worker
        // forwards them too.
        return manager.CallItem(item->parentId, event, a, p);
    case kEventKeyDown: {
        std::vector<DialogItem*> children;
        manager.GetChildren(item->id, children);
        const KeyRepeat& keys = manager.GetKeyRepeat();
        for (DialogItem* child : children) {
            // A child answers a hot key only when it is live, its key equals a, and it either
            // needs no modifier or its modifier is held; the children's answers are ignored.
            if (child->IsLive() && child->key == a && (child->keyCtrl == -1 || keys.IsHeld(child->keyCtrl)))
                child->Call(kEventKeyDown, a, p);
        }
        return kNotHandled;
    }
    default:
        return kNotHandled;
    }
}

void DialogItemLoopWorker(DialogItem* item)
{
    DialogManager& manager = *item->manager;
    if (item->move == 2) {
        // A leftDownTime of 0 ends the drag and leaves the item draggable (move 1).
        if (manager.leftDownTime == 0) {
            item->move = 1;
        } else {
            const int32_t pointerX = static_cast<int32_t>(manager.pointerUiPosition.x);
            const int32_t pointerY = static_cast<int32_t>(manager.pointerUiPosition.y);
            // Moves by the pointer's change since the last step: a pointer going from 100 to 107
            // moves the item 7 units, and 107 is kept for the next step.
            item->MoveBy(pointerX - item->dragX, pointerY - item->dragY, true);
            item->dragX = pointerX;
            item->dragY = pointerY;
        }
    }
    // A lifetime of -1 never counts down. One that reaches 0 destroys the item and returns at
    // once, so the item does not flash on that tick.
    if (item->timeToLive > 0 && --item->timeToLive == 0) {
        manager.DestroyItem(item);
        return;
    }
    if (item->IsButtonFamily())
        item->FlashTick();
}
