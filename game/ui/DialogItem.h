#pragma once

#include "game/ui/DialogEvents.h"
#include "game/ui/DialogRect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

class DialogManager;
class DialogImage;
class DialogText;
class DialogButton;
class DialogTextField;
class DialogToolTips;

// The clip rectangle of an item: in UI units and in window pixels.
struct DialogViewport {
    DialogRect ui;
    DialogRect screen;
};

// The base of every widget and the class of every dialog root: a rectangle
// on the 800 by 600 virtual screen, a node of one dialog's tree (children
// name their parent by id), a word of flags and three callbacks. Items are
// owned by their DialogManager; destroying one only marks it, the manager
// frees it at the end of the update tick.
class DialogItem {
public:
    // Kind codes: one hexadecimal digit per level of the class tree.
    static constexpr uint32_t kKindItem = 0x70000000;
    static constexpr uint32_t kKindImage = 0x71000000;
    static constexpr uint32_t kKindProgress = 0x71100000;
    static constexpr uint32_t kKindProgressControl = 0x71110000;
    static constexpr uint32_t kKindText = 0x72000000;
    static constexpr uint32_t kKindButton = 0x72100000;
    static constexpr uint32_t kKindSlider = 0x72110000;
    static constexpr uint32_t kKindList = 0x72300000;
    static constexpr uint32_t kKindModel = 0x73000000;
    static constexpr uint32_t kKindToolTips = 0x74000000;
    static constexpr uint32_t kKindTextField = 0x75000000;

    static constexpr uint32_t kFlagEnabled = 1;
    static constexpr uint32_t kFlagVisible = 2;
    static constexpr uint32_t kFlagDeleted = 4;
    static constexpr uint32_t kFlagRadioGroup = 8;
    static constexpr uint32_t kFlagHidden = 16;

    // Hook ids are the kind code plus a small number.
    static constexpr uint32_t kHookOpened = 0x70000001;
    static constexpr uint32_t kHookMoved = 0x70000002;

    explicit DialogItem(DialogManager& manager);
    virtual ~DialogItem();

    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;

    // Marks the cached window rectangle stale; widgets also re-place their
    // pictures and texts.
    virtual void Invalidate();
    virtual uint32_t GetType() const;
    // Appends the opening tag: "<Button Id=5 Name=Ok >" (the id relative to
    // the dialog's root; a root writes its own id).
    virtual void GetXmlTag(std::string& text) const;
    // The attributes every element has; widgets read theirs after these.
    virtual void Load(const tinyxml2::XMLElement* element);
    virtual void Save(tinyxml2::XMLElement* element) const;
    // Undoes Hide for the item and its subtree.
    virtual void Show();
    // Hides the subtree, keeping each item's flags to give back.
    virtual void Hide();
    virtual void MoveBy(int32_t dx, int32_t dy, bool moveViewport);
    // A UI point inside the rectangle, bounds included.
    virtual bool HitTest(float x, float y) const;

    // The item as its widget class when it is one (subclasses included),
    // else null; each widget class answers for itself.
    virtual DialogImage* AsImage() { return nullptr; }
    virtual DialogText* AsText() { return nullptr; }
    virtual DialogButton* AsButton() { return nullptr; }
    virtual DialogTextField* AsTextField() { return nullptr; }
    virtual DialogToolTips* AsToolTips() { return nullptr; }

    // What the default workers ask of the text and button families: lay the
    // text out again when opened, and one flashing step per tick.
    virtual void RelayoutText() {}
    virtual void FlashTick() {}

    // The item takes the keyboard focus; true.
    bool Focus();
    // Gives the focus up when it holds it (event 39 to itself); true then.
    bool ReleaseFocus();
    // The first live direct child, in draw order, of exactly that name;
    // an empty name matches nothing.
    DialogItem* FindChild(const std::string& childName) const;
    bool HasChild(const std::string& childName) const { return FindChild(childName) != nullptr; }

    // Without UseHooks nothing is stored and the result is null; otherwise
    // the callback it replaced.
    DialogHook SetHook(uint32_t hookId, DialogHook hook);
    void CallHook(uint32_t hookId, intptr_t argument);

    // A rectangle of four zeros removes the viewport.
    void SetViewport(const DialogRect& uiRect);
    // Both corners inside the viewport, bounds included; true without one.
    bool IsInViewport(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // The rectangle in window pixels, recomputed when stale.
    const DialogRect& GetScreenRect();
    // A white outline of the window rectangle (debug drawing).
    void DrawFrame();

    // The event worker's answer; -1 without one.
    int32_t Call(uint32_t event, intptr_t a = 0, intptr_t p = 0);

    bool IsLive() const { return (flags & kFlagDeleted) == 0; }
    bool IsEnabled() const { return (flags & kFlagEnabled) != 0; }
    bool IsVisible() const { return (flags & kFlagVisible) != 0; }
    // Text, button, slider, list.
    bool IsTextFamily() const { return (GetType() & 0xFF000000u) == kKindText; }
    // Button, slider.
    bool IsButtonFamily() const { return (GetType() & 0xFFF00000u) == kKindButton; }

    // The value of an item variable by name; 0 when it has none.
    int32_t FindVariable(const char* variableName) const;
    // By the variable name's StringHash; 0 removes the variable.
    void SetVariable(uint32_t nameHash, int32_t value);

    // The dialog's base id plus the local id; -1 until numbered.
    int32_t id = -1;
    // 0 for a dialog's root.
    int32_t parentId = 0;
    // UI units.
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    DialogRect screenRect;
    std::unique_ptr<DialogViewport> viewport;
    // Letterbox alignment: 0 none, 1 left (top), 2 right (bottom).
    int32_t hAlignAdd = 0;
    int32_t vAlignAdd = 0;
    // The letterbox shift applied at creation, in UI units.
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    int32_t innerBorderW = 0;
    int32_t innerBorderH = 0;
    // Update ticks left before the item destroys itself; -1 none.
    int32_t timeToLive = -1;
    // Hot key and the modifier it needs; engine key codes, -1 none.
    int32_t key = -1;
    int32_t keyCtrl = -1;
    uint32_t flags = kFlagEnabled | kFlagVisible;
    // The flags as Hide found them.
    uint32_t savedFlags = 0;
    // Free for the screens; not owned.
    void* userPointer = nullptr;
    std::string infoText;
    std::string infoKey;
    std::string name;
    std::string workerName;
    // 0 fixed, 1 draggable with the left button, 2 being dragged.
    int32_t move = 0;
    int32_t useHooks = 0;
    // UI pointer position at the last drag step.
    int32_t dragX = 0;
    int32_t dragY = 0;
    // Shaders entry shown as the cursor over the item; 0 the default.
    int32_t mouseShader = 0;
    DialogManager* manager;
    DialogWorker worker;
    DialogLoopWorker loopWorker;
    DialogShowWorker showWorker = nullptr;
    std::map<uint32_t, DialogHook> hooks;
    // Integer values by the StringHash of their names.
    std::map<uint32_t, int32_t> variables;
    bool screenRectStale = true;
};

// The behaviour every item inherits: reports climb to the parent, hot keys
// go to the children, a press starts a drag. Widgets' and screens' workers
// end by calling it for the events they leave.
int32_t DialogItemDefaultWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Once per tick: the drag step, the time to live, a button's flashing.
void DialogItemLoopWorker(DialogItem* item);
// Sets or clears the item's own visible flag; its children keep theirs
// (Hide and Show reach them). A null item is left alone.
inline void SetItemVisible(DialogItem* item, bool visible)
{
    if (item)
        item->flags = visible ? item->flags | DialogItem::kFlagVisible : item->flags & ~DialogItem::kFlagVisible;
}
