#pragma once

#include "game/ui/DialogHost.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game::testing {

// The client as the dialog manager sees it: a clock, a window and a language
// that the test sets.
class TestHost : public DialogHost {
public:
    int32_t GetClientTime() const override { return clock; }
    int32_t GetWindowWidth() const override { return width; }
    int32_t GetWindowHeight() const override { return height; }
    int32_t GetSoundVolume() const override { return 100; }
    std::string GetLanguageCode() const override { return language; }

    int32_t clock = 100000;
    int32_t width = 800;
    int32_t height = 600;
    std::string language = "ru";
};

// What the recording workers received, one line per event:
// "<item name or id> <event> <a>" (a is the report code's child for 22).
inline std::vector<std::string>& Received()
{
    static std::vector<std::string> s_received;
    return s_received;
}

inline std::string ItemLabel(const DialogItem* item)
{
    return item->name.empty() ? std::to_string(item->id) : item->name;
}

// Records every event but 4 and 13, then goes on to the default worker.
inline int32_t RecordingWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event != kEventTick && event != kEventPointerMoved) {
        const bool pointer = event >= kEventLeftDown && event <= kEventRightUp;
        Received().push_back(ItemLabel(item) + " " + std::to_string(event)
                             + (pointer ? std::string() : " " + std::to_string(a)));
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// Records the ticks (event 4) only.
inline int32_t TickWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    if (event == kEventTick)
        Received().push_back(ItemLabel(item) + " tick");
    return DialogItemDefaultWorker(item, event, a, p);
}

// An interface of the test's own in a temporary folder, first on the search
// paths: ui.xml, one group file with the declared dialogs and their layouts,
// a rectangle file and a font file. Workers "Recorder" and "Ticker" are
// registered on the manager.
class UiFixture {
public:
    UiFixture()
        : UiFixture(ownManager)
    {
    }
    // The same on a manager the test owns elsewhere (a client's).
    explicit UiFixture(DialogManager& dialogManager)
        : manager(dialogManager)
    {
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        manager.SetHost(&host);
        manager.GetWorkers().Add("Recorder", RecordingWorker);
        manager.GetWorkers().Add("Ticker", TickWorker);
        Received().clear();
        // Off the window, so that opening a dialog hovers nothing.
        manager.pointerWindowPosition = engine::Vec2(-100.0f, -100.0f);
        manager.pointerUiPosition = engine::Vec2(-100.0f, -100.0f);
        index = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="ui/background"/><Resource Name="ui/cursor"/><Resource Name="ui/panel"/></Shaders>
<Sounds><Resource Name="click"/></Sounds>
<Fonts><Resource Name="ui/fonts.xml"/></Fonts>)";
        rects = R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/></Rectangles>)";
    }
    ~UiFixture()
    {
        manager.DestroyAll();
        engine::FileUtils::getInstance()->setSearchPaths({});
    }

    UiFixture(const UiFixture&) = delete;
    UiFixture& operator=(const UiFixture&) = delete;

    // A dialog of the group file, with its layout text.
    void Declare(const std::string& dialogName, int32_t id, const std::string& layout)
    {
        declared += "<" + dialogName + " Id=\"" + std::to_string(id) + "\"><NameFileDialog Value=\"" + dialogName
            + ".xml\"/></" + dialogName + ">";
        dir.write("ui/d/" + dialogName + ".xml", layout);
    }

    // Writes the files and runs Init and LoadUi.
    bool Load()
    {
        dir.write("ui/ui.xml", index);
        dir.write("ui/d/group.xml", "<DialogsInfo>" + declared + "</DialogsInfo>");
        dir.write("ui/d/rects.xml", rects);
        manager.Init();
        return manager.LoadUi();
    }

    DialogItem* Item(int32_t id) const { return manager.FindItem(id); }

    engine::testing::TempDir dir;
    TestHost host;
    DialogManager ownManager;
    DialogManager& manager;
    std::string index;
    std::string rects;
    std::string declared;
};

} // namespace game::testing
