// The interface's load, DialogManager::LoadUi and every declared dialog's
// layout, against a plain tinyxml2 parse of the same files, load by load in
// turns on the sample resources. The load runs once per client start on
// the loading task; the target is at most 1.5 times the parse.

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "game/ui/DialogManager.h"

#include "engine/platform/FileUtils.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

constexpr int kRepetitions = 7;

// Every file the load reads, as full paths, found once through a load.
const std::vector<std::string>& interfaceFiles()
{
    static const std::vector<std::string> s_files = [] {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        DialogManager manager;
        manager.Init();
        manager.LoadUi();
        std::string texts = "ui/localization/" + manager.GetHost().GetLanguageCode() + ".xml";
        if (!files->isFileExist(texts))
            texts = "ui/localization/ru.xml";
        std::vector<std::string> names = {"ui/ui.xml", texts};
        for (const auto& [path, group] : manager.GetGroups())
            names.push_back(path);
        names.push_back(manager.GetRootDirectory() + "rects.xml");
        names.push_back("ui/fonts.xml");
        for (const auto& [name, info] : manager.GetDialogs())
            names.push_back(info->rootDirectory + info->layoutFile);
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(files->fullPathForFilename(name));
        return paths;
    }();
    return s_files;
}

// One load of the interface in turns with one parse of its files.
void BM_LoadUi(benchmark::State& state)
{
    bool loaded = true;
    bool parsed = true;
    runPairs(
        state,
        [&loaded] {
            return timeCall([&loaded] {
                DialogManager manager;
                manager.Init();
                loaded = manager.LoadUi() && loaded;
                for (const auto& [name, info] : manager.GetDialogs())
                    benchmark::DoNotOptimize(info->GetRoot(name));
            });
        },
        [&parsed] {
            return timeCall([&parsed] {
                for (const std::string& path : interfaceFiles()) {
                    tinyxml2::XMLDocument document;
                    parsed = document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && parsed;
                    benchmark::DoNotOptimize(document.RootElement());
                }
            });
        });
    if (!loaded)
        state.SkipWithError("LoadUi failed");
    else if (!parsed)
        state.SkipWithError("a file did not parse");
}

BENCHMARK(BM_LoadUi)->Apply(pairArgs)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    interfaceFiles();
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Interface", "BM_LoadUi",
                            "LoadUi and layouts / plain parse of the same files (target at most 1.5x)", "LoadUi",
                            "plain parse");
    });
}
