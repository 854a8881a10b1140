#pragma once

#include "game/ui/DialogItemMap.h"

#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The dialog manager as the main screen reaches it: pointer positions, the
// screenshot and reduced-interface flags, the input entries and the dialog
// records with their open roots. The dialog framework replaces this file.
// Every input call is recorded for the tests.

struct DialogItem;

// (item, dialog event, integer, pointer) -> answer.
using DialogWorker = std::function<int(DialogItem*, int, int, intptr_t)>;

struct DialogItem {
    DialogWorker worker;
};

// One dialog by name; root is its open instance, null while it is closed.
struct DialogInfo {
    DialogItem* root = nullptr;
};

class DialogManager {
public:
    // The dialog's record, null for a name no group declared.
    DialogInfo* GetDialogInfo(const std::string& name);
    bool IsOpen(const std::string& name);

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
    // The interface scale, which multiplies the render settings' sizes.
    float GetScale() const { return scale; }

    // Window pixels of the pointer, and the same in interface units.
    engine::Vec2 pointerWindowPosition;
    engine::Vec2 pointerUiPosition;
    // Set to ask for a screenshot of the next frame.
    bool screenshotRequested = false;
    // Toggled by F12: only the world view and a few items of the game panel.
    bool reducedInterface = false;
    float scale = 1.0f;

    std::map<std::string, DialogInfo> dialogs;
    // The live items by id.
    DialogItemMap itemMap;
    // "OnKey 19 6", "OnMouseButton 0 1", "OnMouseMove 10 20", "OnScroll -1".
    std::vector<std::string> calls;
};
