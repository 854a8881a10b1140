#pragma once

#include "game/ui/DialogEvents.h"

#include <map>
#include <string>

// The callbacks that layout files name in their Worker, WorkerLoop and
// WorkerShow attributes: the bridge from the data-driven dialogs to the
// game's screens. Filled once by the dialog manager's constructor.
class WorkerRegistry {
public:
    enum Kind { kEventWorker = 0, kLoopWorker = 1, kShowWorker = 2 };

    // The framework's own workers, then those of the installed screens
    // (ScreenSet).
    void Register();

    void Add(const std::string& name, DialogWorker worker) { _workers[name] = worker; }
    void AddLoop(const std::string& name, DialogLoopWorker worker) { _loopWorkers[name] = worker; }
    void AddShow(const std::string& name, DialogShowWorker worker) { _showWorkers[name] = worker; }

    DialogWorker FindWorker(const std::string& name) const;
    DialogLoopWorker FindLoopWorker(const std::string& name) const;
    DialogShowWorker FindShowWorker(const std::string& name) const;
    size_t Count(Kind kind) const;

private:
    std::map<std::string, DialogWorker> _workers;
    std::map<std::string, DialogLoopWorker> _loopWorkers;
    std::map<std::string, DialogShowWorker> _showWorkers;
};
