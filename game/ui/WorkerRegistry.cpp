/*
 * Maps the worker names of layout files to callbacks, in one name-keyed map per worker kind.
 * Register fills the maps. Adding a name again replaces the earlier callback, so screens, which
 * register after the framework, can override its workers by name.
 */
#include "game/ui/WorkerRegistry.h"

#include "game/ui/ScreenSet.h"
#include "game/ui/WidgetWorkers.h"

namespace {

template <typename Callback>
Callback findIn(const std::map<std::string, Callback>& map, const std::string& name)
{
    auto found = map.find(name);
    // An unknown name gives a null callback, which callers must check before calling.
    return found == map.end() ? nullptr : found->second;
}

} // namespace

void WorkerRegistry::Register()
{
    // The framework's own, then the screens'.
    Add("ToolTipsRobotFunction", ToolTipsRobotFunction);
    AddShow("ButtonDefaultShow", ButtonDefaultShow);
    AddShow("ImageDefaultWorkShow", ImageDefaultWorkShow);
    GetScreenSet().RegisterWorkers(*this);
}

DialogWorker WorkerRegistry::FindWorker(const std::string& name) const
{
    return findIn(_workers, name);
}

DialogLoopWorker WorkerRegistry::FindLoopWorker(const std::string& name) const
{
    return findIn(_loopWorkers, name);
}

DialogShowWorker WorkerRegistry::FindShowWorker(const std::string& name) const
{
    return findIn(_showWorkers, name);
}

size_t WorkerRegistry::Count(Kind kind) const
{
    switch (kind) {
    case kEventWorker:
        return _workers.size();
    case kLoopWorker:
        return _loopWorkers.size();
    case kShowWorker:
        return _showWorkers.size();
    }
    // Reached only for a value outside the enum.
    return 0;
}
