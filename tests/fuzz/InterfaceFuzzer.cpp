// The interface's files, read as the client's load reads them: the input's
// parts (see FuzzParts.h) are "ui/ui.xml" (with its styles and resource
// lists), the string table "ui/localization/ru.xml", and, as the seeds'
// index names them, the group file, a dialog's layout, the rectangle
// presets and the fonts. Every dialog declared is then opened, without the
// screens' workers, so that its layout makes its items, and closed.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "game/ui/DialogManager.h"
#include "game/ui/WorkerRegistry.h"

#include <string>
#include <vector>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool ready = (fuzz::searchScratchFirst({"ui/f", "ui/localization"}), true);
    (void)ready;
    fuzz::writeParts(data, size,
                     {"ui/ui.xml", "ui/localization/ru.xml", "ui/f/groups.xml", "ui/f/Dialog.xml", "ui/f/rects.xml",
                      "ui/fonts.xml"});

    {
        DialogManager manager;
        // The screens' workers expect a client; the layouts are what is read.
        manager.GetWorkers() = WorkerRegistry();
        manager.Init();
        if (manager.LoadUi()) {
            std::vector<std::string> names;
            for (const auto& [name, info] : manager.GetDialogs())
                names.push_back(name);
            for (const std::string& name : names) {
                manager.OpenDialog(name, 0);
                manager.CloseDialog(name);
            }
            manager.FindRectPreset("FullScreen");
            manager.GetFontSet("Default");
            manager.DestroyAll();
        }
    }
    fuzz::endFrame();
    return 0;
}
