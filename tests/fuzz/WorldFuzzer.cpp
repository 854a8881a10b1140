// A world's files and the world-wide tables, read as a world load reads
// them: the input holds "World.xml" (with its zones and world map),
// "Layer.mz", "Terrain.mz" and "PassiveEntities.bin" of a world, then
// "EntityPrototypes.bin", "Nations.xml" and "Resources.xml" (see FuzzParts.h).
// An empty world file is missing; an empty table is the sample's. The
// loaded world is asked for heights, rays, cells and zones, near and far.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "game/render3d/ResourceRegistry.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <string>

using namespace engine;

namespace {

// A far point as the whole coordinates it stands for, at the ends of their
// range when it lies beyond.
int32_t toCoordinate(float value)
{
    return static_cast<int32_t>(std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool ready = (fuzz::searchScratchFirst({"worlds/Fuzz"}, {KORVANT_RESOURCES}), true);
    (void)ready;
    fuzz::writeParts(data, size,
                     {"worlds/Fuzz/World.xml", "worlds/Fuzz/Layer.mz", "worlds/Fuzz/Terrain.mz",
                      "worlds/Fuzz/PassiveEntities.bin", "worlds/EntityPrototypes.bin", "worlds/Nations.xml",
                      "worlds/Resources.xml"},
                     true);

    {
        WorldManager manager;
        manager.LoadPrototypes();
        manager.LoadWorld("Fuzz", Vec3(0.0f, 0.0f, 0.0f));
        if (World* world = manager.GetCurrentWorld()) {
            const float points[][2] = {{0.0f, 0.0f}, {-65000.0f, -65000.0f}, {3e9f, -65390.0f}, {-3e9f, 1e30f}};
            for (const auto& p : points) {
                world->GetTerrain().GetHeight(p[0], p[1]);
                const int32_t x = toCoordinate(p[0] / 2);
                const int32_t y = toCoordinate(p[1] / 2);
                world->GetLayerGrid().GetCellAtWorld(x, y);
                world->GetZones().FindNamedZone(x, y);
                world->GetZones().FindPvpZone(x, y);
            }
            Vec3 hit;
            world->GetTerrain().IntersectRay(Vec3(0.0f, 0.0f, 500.0f), Vec3(0.1f, 0.1f, -1.0f), hit);
            world->GetTerrain().RequestMesh(8, 8, 16);
        }
        ResourceRegistry registry;
        registry.Load();
    }
    fuzz::endFrame();
    return 0;
}
