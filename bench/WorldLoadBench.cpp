// Loading the sample world against reading its files' bytes, and building a
// terrain mesh against a plain loop filling the same vertex array, measured
// in turns. The load runs until its first terrain mesh is drawn: the mesh
// job on the worker, the upload steps and one draw, with the GL finished.

#include "game/render3d/FogShaders.h"
#include "game/render3d/FrameParams.h"
#include "game/render3d/Render3D.h"
#include "game/world/Terrain.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

// The baseline sums the sizes of these files; the relative names resolve through the search path
// set in main.
const char* const kSampleFiles[] = {"worlds/Sample/World.xml", "worlds/Sample/Layer.mz", "worlds/Sample/Terrain.mz",
                                    "worlds/Sample/PassiveEntities.bin", "worlds/Nations.xml"};

struct Bench {
    SceneWindow window;
    std::string error;
};

// A function-local static shares one window and one error text between the benchmarks and main,
// and is built on its first call.
Bench& bench()
{
    static Bench b;
    return b;
}

// Loads the sample world and runs frames' worth of completions and upload
// steps until the first mesh is drawn; false when it never is.
bool LoadUntilDrawn(WorldManager& manager)
{
    // After the load, the scheduler is updated at zero elapsed time until the terrain's job no
    // longer runs, then upload steps run until none is pending.
    manager.LoadWorld("Sample");
    Terrain& terrain = manager.GetCurrentWorld()->GetTerrain();
    engine::Scheduler* scheduler = bench().window.director->getScheduler();
    while (terrain.IsJobRunning())
        scheduler->update(0.0f);
    while (terrain.IsUploadPending())
        terrain.UploadStep();
    // A default FrameParams draws once; the load counts as done only if that draw produced
    // indices.
    FrameParams params;
    terrain.Draw(params);
    return terrain.GetDrawnIndexCount() > 0;
}

void BM_LoadSampleWorld(benchmark::State& state)
{
    // The manager and its prototypes are set up before the measured lambdas, so neither side pays
    // for them.
    WorldManager manager;
    manager.LoadPrototypes();
    runFramePairs(
        state, bench().error,
        [&] {
            if (!LoadUntilDrawn(manager))
                bench().error = "the sample world's terrain was not drawn";
        },
        [&] {
            size_t bytes = 0;
            for (const char* file : kSampleFiles)
                bytes += static_cast<size_t>(engine::FileUtils::getInstance()->getDataFromFile(file).getSize());
            // Keeping the sum stops the file reads from being dropped as unused.
            benchmark::DoNotOptimize(bytes);
        });
    // The worlds are unloaded once, after every run of the pair.
    manager.UnloadWorlds();
}

// The sample terrain's mesh window at the lowest view range.
void BM_BuildTerrainMesh(benchmark::State& state)
{
    // A flat 136 x 136 field at height 1100 with full light, so both sides read the same values
    // everywhere.
    Terrain::Samples samples;
    samples.sizeX = 136;
    samples.sizeY = 136;
    samples.cell = 500;
    samples.deltaHeight = 1000;
    samples.heights.assign(136u * 136u, 1100);
    samples.lights.assign(samples.heights.size(), 1.0f);
    // The window runs from 113 to 113 + 23 = 136 on each axis, ending at the field's edge, which
    // gives 23 * 23 = 529 samples.
    const Terrain::Window window{113, 113, 23, 23};
    // The vectors live outside the timed lambdas; clear keeps the capacity of plain, so later runs
    // do not grow it again.
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<TerrainVertex> plain;
    runPairs(
        state,
        [&] {
            return timeCall([&] {
                Terrain::BuildMesh(samples, window, vertices, indices);
                benchmark::DoNotOptimize(vertices.data());
            });
        },
        [&] {
            return timeCall([&] {
                plain.clear();
                for (int32_t y = window.y0; y < window.y0 + window.height; ++y) {
                    for (int32_t x = window.x0; x < window.x0 + window.width; ++x) {
                        // Row-major with rows 136 samples wide: sample (113, 113) is at 113 + 113
                        // * 136 = 15481.
                        const float h = static_cast<float>(samples.heights[static_cast<size_t>(x + y * 136)]);
                        // For x = 113 the first coordinate is 113 * 500 - 65400 = -8900; the
                        // height is 1100 - 1000 = 100 and the texture coordinate is 113 / 136.
                        plain.push_back({static_cast<float>(x * 500) - 65400.0f, static_cast<float>(y * 500) - 65400.0f,
                                         h - 1000.0f, static_cast<float>(x) / 136.0f, static_cast<float>(y) / 136.0f,
                                         1.0f});
                    }
                }
                benchmark::DoNotOptimize(plain.data());
            });
        });
}

BENCHMARK(BM_LoadSampleWorld)->Apply(pairArgs);
BENCHMARK(BM_BuildTerrainMesh)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    // The search path must be set before any file is read, so the relative sample names resolve
    // under KORVANT_RESOURCES.
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    // The renderer and the fog shaders are only set up when the window opened; otherwise the error
    // text holds the reason and is printed.
    if (b.window.open("bench_world_load", 320, 240, &b.error)) {
        RendererInit();
        RegisterFogShaders();
    } else {
        std::fprintf(stderr, "bench_world_load: %s\n", b.error.c_str());
    }

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("the sample world until its terrain is drawn", "BM_LoadSampleWorld",
                            "load / read the files' bytes", "load", "read bytes");
        reporter.printRatio("a 23 x 23 terrain window", "BM_BuildTerrainMesh", "mesh job / plain vertex loop",
                            "mesh job", "plain loop");
        // Teardown needs a director: the renderer is shut down first, then the director is ended
        // and its main loop is run once more.
        if (b.window.director) {
            RendererShutdown();
            b.window.director->end();
            b.window.director->mainLoop();
        }
    });
}
