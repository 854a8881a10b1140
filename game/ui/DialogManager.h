#pragma once

#include "game/ui/DialogEvents.h"
#include "game/ui/DialogHost.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItemMap.h"
#include "game/ui/DialogRect.h"
#include "game/ui/DialogStyles.h"
#include "game/ui/FontSet.h"
#include "game/ui/KeyRepeat.h"
#include "game/ui/LocalizationTable.h"
#include "game/ui/ScreenSet.h"
#include "game/ui/RectPreset.h"
#include "game/ui/WorkerRegistry.h"
#include "game/render3d/ImageList.h"
#include "game/render3d/ResourceList.h"
#include "game/render3d/ToolkitDialogs.h"

#include "engine/math/Vec2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

class DialogItem;

// The one entry point of the interface, a member of the client. It reads
// "ui/ui.xml" and what it names, opens dialogs by name through the item
// factory, maps window pixels onto the 800 by 600 virtual screen, routes the
// pointer, the wheel and the keys with focus, capture and hover, repeats held
// keys, reports long presses, ticks the items every 40 ms, frees destroyed
// items at the tick's end and draws the items and the cursor.
//
// Init and LoadUi run on the client's loading task; everything else on the
// main thread.
class DialogManager final : public ToolkitDialogs {
public:
    // Where a dynamic menu's text comes from: the program's own menus are
    // taken as they are, a fetched text keeps only the menu commands.
    enum class MenuSource { Program, Fetched };

    static constexpr int32_t kUiWidth = 800;
    static constexpr int32_t kUiHeight = 600;
    static constexpr size_t kPathLimit = 511;
    // A button held this long reports a long press (events 6 and 9).
    static constexpr int32_t kLongPressMs = 350;

    // Fills the worker registry and makes the installed screens' state
    // (ScreenSet).
    DialogManager();
    // Destroys every item, then the screens' state.
    ~DialogManager();

    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // The client; null gives the defaults of DialogHost. Not owned.
    void SetHost(DialogHost* host) { _host = host ? host : &_defaultHost; }
    const DialogHost& GetHost() const { return *_host; }

    // The screen scale from the window size; reserves the tables.
    void Init();
    // Reads "ui/ui.xml" and everything it names; false when the index, its
    // Dialogs element, its RootDir or a rectangle file is missing or broken.
    bool LoadUi();

    // --- resources
    // Null for a name no group declared.
    DialogInfo* GetDialogInfo(const std::string& dialogName);
    bool IsOpen(const std::string& dialogName) const;
    // The first preset of exactly that name; null when none.
    const RectPreset* FindRectPreset(const std::string& presetName) const;
    // The font and size of a font set for the window's height; font 0 at
    // size 0 for an unknown set.
    FontChoice GetFontSet(const std::string& setName) const;
    bool GetFontOfSet(const std::string& setName, std::string& fontFile, int32_t& fontSize) const override;
    std::string Localized(const std::string& key) const override { return _localization.Get(key); }
    LocalizationTable& GetLocalization() { return _localization; }
    const LocalizationTable& GetLocalization() const { return _localization; }
    WorkerRegistry& GetWorkers() { return _workers; }
    const WorkerRegistry& GetWorkers() const { return _workers; }
    const ResourceList& GetShaders() const { return _shaders; }
    const ResourceList& GetModels() const { return _models; }
    // The lists whose entries load on first use (loading one gives it its
    // handle, for the model views); the client lets them go when it leaves
    // the game.
    ResourceList& GetShaders() { return _shaders; }
    ResourceList& GetModels() { return _models; }
    const ResourceList& GetSounds() const { return _sounds; }
    const std::vector<FontInfo>& GetFonts() const { return _fonts; }
    DialogStyles& GetStyles() { return _styles; }
    const std::string& GetRootDirectory() const { return _rootDirectory; }
    // (file path, group name) per group met, in reading order.
    const std::vector<std::pair<std::string, std::string>>& GetGroups() const { return _groups; }
    const std::map<std::string, std::unique_ptr<DialogInfo>>& GetDialogs() const { return _dialogs; }
    const tinyxml2::XMLDocument* GetUiDocument() const { return _uiDocument.get(); }

    // --- dialogs and items
    // Opens (or rebuilds) the dialog; the parameter reaches its root with
    // event 1. True when it is open afterwards.
    bool OpenDialog(const std::string& dialogName, intptr_t parameter = 0);
    // True when one was open.
    bool CloseDialog(const std::string& dialogName);
    // The worker answer of the live item with that id; -1 without one.
    int32_t CallItem(int32_t id, uint32_t event, intptr_t a = 0, intptr_t p = 0);
    DialogItem* FindItem(int32_t id) const { return _itemMap.Find(id); }
    DialogItemMap& GetItemMap() { return _itemMap; }
    // The item factory: builds the element's item and its subtree; null
    // for an element that names no item class.
    DialogItem* CreateItem(DialogItem* parent, const tinyxml2::XMLElement* element, int32_t baseId,
                           int32_t& counter);
    // Replaces the "DynamicMenu" child of the item's dialog root by the
    // item tree of an XML text; true when it was built.
    bool BuildDynamicMenu(DialogItem* item, const std::string& text, MenuSource source = MenuSource::Program);
    // Destroys the item and its subtree (event 3, marked deleted; freed at
    // the tick's end); true.
    bool DestroyItem(DialogItem* item);
    // Destroys every item and forgets every open dialog.
    void DestroyAll();
    // Registers an item made at run time (list rows): appended to the draw
    // order and entered in the id map under its id.
    void AddItem(DialogItem* item) { AddToDrawOrder(item); }
    // The live direct children in draw order; the vector's size.
    size_t GetChildren(int32_t id, std::vector<DialogItem*>& children) const;
    size_t GetChildIds(int32_t id, std::vector<int32_t>& ids) const;
    // The id of the root of the item's tree; 0 without a live item.
    int32_t GetRootId(int32_t id) const;
    void BringToFront(int32_t id);
    // Moves the item just before the other one in the draw order.
    void PlaceBefore(int32_t id, int32_t otherId);
    void DeactivateItem(int32_t id, bool recursive);
    int32_t FindFreeId() const { return _itemMap.FindFreeId(); }
    // Pushes a new item out to the window's edge by the letterbox offset.
    void ApplyAlignment(DialogItem* item, int32_t horizontal, int32_t vertical);
    // Back to front; deleted items stay here until the purge.
    const std::vector<DialogItem*>& GetDrawOrder() const { return _drawOrder; }

    // --- frame passes
    // One 40 ms tick: long presses, loop workers, event 4, the purge. False
    // when a worker stopped the pass.
    bool Update();
    // Per frame with the client clock; true when a key repeated.
    bool UpdateKeyRepeat(int32_t clock);
    // Per frame: the show workers and the cursor; true.
    bool Draw();
    // Frees the items marked deleted.
    void PurgeDeleted();

    // --- input (window pixels, origin top left)
    void OnMouseMove(int32_t x, int32_t y);
    // Button 0 left, 1 right; the dispatch's answer.
    int32_t OnMouseButton(int32_t button, bool pressed);
    void OnScroll(int32_t value);
    // 19 key down, 20 key up, 21 repeat; true.
    bool OnKey(uint32_t event, int32_t keyCode);
    // What OnKey does first: a key down starts the key's repeat timing, a
    // key up ends it. For a key sent past OnKey (the main screen's Escape
    // to a dialog of the Escape list), so that it still repeats.
    void TrackKey(uint32_t event, int32_t keyCode);
    // The former focused id, 0 when the id already had the focus.
    int32_t SetFocus(int32_t id);
    int32_t DispatchPointer(float held, uint32_t event, float first, float second);
    DialogItem* FindItemAtCursor() const;
    // The root of the first open dialog of the Escape list, or null.
    DialogItem* FindEscapeDialogRoot();
    KeyRepeat& GetKeyRepeat() { return _keyRepeat; }

    // --- geometry
    DialogRect UiToScreen(float x, float y, float w, float h) const;
    engine::Vec2 ScreenToUi(float x, float y) const;
    // The part of the virtual screen the window shows, in UI units: wider
    // or taller than 800 by 600 by the letterbox.
    DialogRect GetVisibleArea() const;
    float GetScale() const override { return _scale; }
    engine::Rect UiRectToScreen(float x, float y, float width, float height) const override;
    float GetScaleX() const { return _scaleX; }
    float GetScaleY() const { return _scaleY; }
    float GetOffsetX() const { return _offsetX; }
    float GetOffsetY() const { return _offsetY; }

    // --- sounds: entry n (1-based) of the Sounds list; the audio id or -1.
    int32_t PlaySound(int32_t n);
    int32_t PlayMusic(int32_t n);

    // The keyboard focus, the pointer capture and the hovered item; 0 none.
    int32_t focusedId = 0;
    int32_t capturedId = 0;
    int32_t hoveredId = 0;
    engine::Vec2 pointerWindowPosition;
    engine::Vec2 pointerUiPosition;
    // During the dispatch of a button-up event: how long it was held.
    float heldSeconds = 0.0f;
    bool cursorOn = false;
    // Shaders entry of the cursor picture.
    int32_t defaultCursor = 0;
    // Client clock when the button went down; 0 while up.
    int32_t leftDownTime = 0;
    int32_t rightDownTime = 0;
    bool leftLongPressSent = false;
    bool rightLongPressSent = false;
    // Bit 1: a horizontal control is dragged; bit 2: a vertical one.
    uint32_t axisMode = 0;
    // Toggled by F12: only the world view and the chat of the game panel.
    bool reducedInterface = false;
    // Set to have the next frame saved as a screenshot.
    bool screenshotRequested = false;

private:
    int32_t Now() const { return _host->GetClientTime(); }
    bool Busy() const { return _workerDepth > 0 || _updating; }
    void ReadGroups(const tinyxml2::XMLElement* dialogs, std::set<std::string>& reading);
    bool ReadRectangles(const tinyxml2::XMLElement* files);
    void ReadFonts(const tinyxml2::XMLElement* files);
    void AddToDrawOrder(DialogItem* item);
    // The Escape list's first open dialog, else the hot keys.
    void SendEscapeDown();
    DialogItem* GameRoot() const;
    void DrawCursor();

    DialogHost _defaultHost;
    std::unique_ptr<ScreenSet::State> _screenState;
    DialogHost* _host = &_defaultHost;
    WorkerRegistry _workers;
    LocalizationTable _localization;
    std::unique_ptr<tinyxml2::XMLDocument> _uiDocument;
    std::string _rootDirectory;
    std::vector<std::pair<std::string, std::string>> _groups;
    std::map<std::string, std::unique_ptr<DialogInfo>> _dialogs;
    std::vector<RectPreset> _rects;
    ResourceList _shaders{ResourceList::kShaders};
    ResourceList _models{ResourceList::kModels};
    ResourceList _sounds;
    std::vector<FontInfo> _fonts;
    std::map<std::string, FontSet> _fontSets;
    DialogStyles _styles;

    std::vector<DialogItem*> _drawOrder;
    DialogItemMap _itemMap;
    std::vector<DialogItem*> _updateList;
    KeyRepeat _keyRepeat;
    ImageList _cursorImages;
    // The Shaders entry last loaded into the cursor list.
    int32_t _cursorLoaded = 0;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scale = 1.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;

    // Inside a worker call or an update pass nothing is freed, so that the
    // callers' pointers stay valid until the pass ends.
    int32_t _workerDepth = 0;
    bool _updating = false;
    bool _purgePending = false;

    friend class DialogItem;
};

// Stops the current music track.
void StopMusic();
