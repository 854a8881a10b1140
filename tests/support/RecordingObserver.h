#pragma once

#include "game/model/ObserverDestroy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game::testing {

// Logs "<name>:<event>" into a shared log for every event of its subject,
// keeps the last arguments, and may run an action on each event.
class RecordingObserver : public ObserverDestroy {
public:
    RecordingObserver(Observers* subject, std::string name, std::vector<std::string>& log)
        : ObserverDestroy(subject)
        , _name(std::move(name))
        , _log(log)
    {
    }

    void OnNotify(int event, intptr_t a, intptr_t b) override
    {
        _log.push_back(_name + ":" + std::to_string(event));
        lastA = a;
        lastB = b;
        if (action)
            action(event);
    }

    std::function<void(int)> action;
    intptr_t lastA = 0;
    intptr_t lastB = 0;

private:
    std::string _name;
    std::vector<std::string>& _log;
};

} // namespace game::testing
