#pragma once

#include "game/base/InstalledFace.h"

#include <cstdint>
#include <memory>
#include <string>

class DialogItem;
class DialogManager;
class DialogText;
class WorkerRegistry;

// What the dialog framework asks of the game's screens, which stand above it
// on the folder ladder. The screens install theirs once at start-up
// (InstallScreens); until then the framework runs with none: no screen
// workers, no in-game panel, no chat option menu, nothing kept of the chat
// for the history dialog.
class ScreenSet {
public:
    // What the screens keep for one dialog manager: made by its constructor,
    // freed by its destructor once its dialogs are gone.
    class State {
    public:
        virtual ~State() = default;
    };

    // The in-game panel's items the draw pass reads; null before the panel
    // is built.
    struct GamePanel {
        DialogItem* root = nullptr;
        DialogItem* chatDisplay = nullptr;
        DialogItem* chatInput = nullptr;
    };

    virtual ~ScreenSet() = default;

    // The workers the layout files name, added to the manager's registry.
    virtual void RegisterWorkers(WorkerRegistry&) {}
    virtual std::unique_ptr<State> CreateState(DialogManager&) { return nullptr; }
    virtual GamePanel GetGamePanel() const { return {}; }
    // Fills the open chat option menu for the run of the text; false when
    // the run offers nothing.
    virtual bool BuildChatOptionMenu(DialogText*, int32_t) { return false; }
    // A chat line kept by the history, for its open dialog.
    virtual void HistoryChatAddLine(const std::string&, int32_t, int32_t) {}
};

// The installed set, or one that answers as above.
inline ScreenSet& GetScreenSet() { return Installation<ScreenSet>().Get(); }
// Null puts back the set that answers as above.
inline void InstallScreenSet(ScreenSet* screens) { Installation<ScreenSet>().Install(screens); }
