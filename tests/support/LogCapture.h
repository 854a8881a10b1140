#pragma once

#include "engine/base/Log.h"

#include <string>
#include <vector>

namespace engine::testing {

// Collects the log lines written while it lives, through a sink.
class LogCapture {
public:
    LogCapture()
        : _id(addLogSink([this](const std::string& line) { _lines.push_back(line); }))
    {
    }
    ~LogCapture() { removeLogSink(_id); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
    int _id;
};

} // namespace engine::testing
