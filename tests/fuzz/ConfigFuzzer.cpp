// The client's three configuration files, the parts of the input (see
// FuzzParts.h): "ClientConfig.xml", "ClientGameSettings.xml" and
// "ClientRenderSettings.xml", read as the client's load reads them.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "game/client/ClientConfig.h"
#include "game/model/GameSettings.h"
#include "game/render3d/RenderSettings.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool ready = (fuzz::searchScratchFirst({}), true);
    (void)ready;
    fuzz::writeParts(data, size, {"ClientConfig.xml", GameSettings::kFileName, RenderSettings::kFileName});

    ClientConfig config;
    ReadClientConfig(config);
    GameSettings game;
    game.LoadXml(fuzz::scratchFolder() + GameSettings::kFileName);
    RenderSettings render;
    render.Load(fuzz::scratchFolder() + RenderSettings::kFileName);
    fuzz::endFrame();
    return 0;
}
