#pragma once

#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"

#include <string>
#include <vector>

namespace game::testing {

// The live items of a dialog that are drawn: visible, under visible
// parents.
inline std::vector<DialogItem*> ShownItems(DialogManager& manager, DialogItem* root)
{
    std::vector<DialogItem*> shown;
    std::vector<DialogItem*> pending{root};
    while (!pending.empty()) {
        DialogItem* item = pending.back();
        pending.pop_back();
        if (!item || !item->IsLive() || !item->IsVisible())
            continue;
        shown.push_back(item);
        std::vector<DialogItem*> children;
        manager.GetChildren(item->id, children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return shown;
}

inline bool HasCyrillic(const std::string& text)
{
    // The lead bytes of U+0400 to U+04FF in UTF-8.
    for (unsigned char c : text) {
        if (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3)
            return true;
    }
    return false;
}

// The laid-out runs with Cyrillic that the open dialogs' shown texts draw,
// one "dialog item: run" each.
inline std::vector<std::string> CyrillicRuns(DialogManager& manager)
{
    std::vector<std::string> found;
    for (const auto& [name, info] : manager.GetDialogs()) {
        if (!info->openRoot)
            continue;
        for (DialogItem* item : ShownItems(manager, info->openRoot)) {
            DialogText* text = item->AsText();
            for (size_t run = 0; text && run < text->GetRuns().GetRunCount(); ++run) {
                if (HasCyrillic(text->GetRuns().GetRunText(run)))
                    found.push_back(name + " " + item->name + ": " + text->GetRuns().GetRunText(run));
            }
        }
    }
    return found;
}

} // namespace game::testing
