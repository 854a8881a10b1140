#pragma once

#include "engine/base/Ref.h"

#include <list>
#include <mutex>
#include <string>

namespace engine {

// The Director's debugging console. It has no network side here; its line
// hook keeps lines only when sending debug strings is switched on.
class Console : public Ref {
public:
    Console();
    ~Console() override;

    void log(const char* text);

    void setSendDebugStrings(bool send) { _sendDebugStrings = send; }
    bool isSendingDebugStrings() const { return _sendDebugStrings; }
    std::list<std::string> takeDebugStrings();

private:
    bool _sendDebugStrings = false;
    std::mutex _debugStringsMutex;
    std::list<std::string> _debugStrings;
};

} // namespace engine
