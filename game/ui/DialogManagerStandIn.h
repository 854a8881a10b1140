#pragma once

#include "game/ui/DialogItemMap.h"
#include "game/world/ResourceRegistryStandIn.h"

#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The dialog manager as the main screen and the client reach it: pointer
// positions, the screenshot and reduced-interface flags, the input entries,
// the dialog records with their open roots, the load on the client's
// worker, the passes of the client's frame and tick, and opening and
// closing dialogs by name. The dialog framework replaces this file. Every
// input call is recorded for the tests, and so are the passes.

struct DialogItem;

// (item, dialog event, integer, pointer) -> answer.
using DialogWorker = std::function<int(DialogItem*, int, int, intptr_t)>;

struct DialogItem {
    DialogWorker worker;
};

// One dialog by name; root is its open instance, null while it is closed.
struct DialogInfo {
    DialogItem* root = nullptr;
    // Console command text queued when the dialog opens.
    std::string command;
    // False for a dialog that cannot be opened (its layout is broken).
    bool openable = true;
};

// Repeats of a held key.
struct KeyRepeat {
    int32_t repeatInterval = 100;
    int32_t firstDelay = 400;
};

class DialogManager {
public:
    DialogManager();
    ~DialogManager();

    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // The dialog's record, null for a name no group declared.
    DialogInfo* GetDialogInfo(const std::string& name);
    bool IsOpen(const std::string& name);

    // On the client's loading worker: item slots and the interface scale,
    // then the user interface; false when it does not load.
    void Init();
    bool LoadUi();
    // The fixed 40 ms pass.
    bool Update();
    // Once per frame with the client's current time in ms.
    bool UpdateKeyRepeat(int32_t now);
    // Every open dialog and the cursor.
    bool Draw();

    // Opens the dialog (and queues its command); false when it cannot be
    // opened. A dialog that is open already is opened again.
    bool OpenDialog(const std::string& name, void* data, intptr_t argument);
    void CloseDialog(const std::string& name);
    void DestroyAll();

    // Event 19 key down, 20 key up.
    bool OnKey(int event, int keyCode);
    // Button 0 left, 1 right; pressed 1 or released 0.
    bool OnMouseButton(int button, int pressed);
    // Window pixels, origin top left.
    void OnMouseMove(int x, int y);
    // Whole wheel steps.
    void OnScroll(int amount);
    // Window pixels to interface units; here the identity.
    engine::Vec2 ScreenToUi(const engine::Vec2& point) const { return point; }

    // Window pixels of the pointer, and the same in interface units.
    engine::Vec2 pointerWindowPosition;
    engine::Vec2 pointerUiPosition;
    // Set to ask for a screenshot of the next frame.
    bool screenshotRequested = false;
    // Toggled by F12: only the world view and a few items of the game panel.
    bool reducedInterface = false;
    // The manager draws its own cursor, from entry defaultCursor of the
    // Shaders list.
    bool cursorOn = false;
    int32_t defaultCursor = 0;
    KeyRepeat keyRepeat;
    // The Shaders and Sounds lists of "ui/ui.xml".
    ResourceList resourceLists[2];

    std::map<std::string, DialogInfo> dialogs;
    // The live items by id.
    DialogItemMap itemMap;
    // "OnKey 19 6", "OnMouseButton 0 1", "OnMouseMove 10 20", "OnScroll -1".
    std::vector<std::string> calls;
    // Names given to OpenDialog and CloseDialog, in order.
    std::vector<std::string> opened;
    std::vector<std::string> closed;
    int initCalls = 0;
    int loadUiCalls = 0;
    int updateCalls = 0;
    int drawCalls = 0;
    int destroyAllCalls = 0;
    int32_t lastKeyRepeatTime = -1;

private:
    std::map<std::string, std::unique_ptr<DialogItem>> _ownRoots;
};
