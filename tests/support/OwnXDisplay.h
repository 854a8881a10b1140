#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace engine::testing {

// An Xvfb of the test's own, made the process's DISPLAY for the life of the
// object. Tests that send real pointer and key events need it: on the
// display the whole suite shares, the windows of tests running beside them
// lie over theirs and take the clicks, and their pointer moves collide.
class OwnXDisplay {
public:
    OwnXDisplay();
    ~OwnXDisplay();
    OwnXDisplay(const OwnXDisplay&) = delete;
    OwnXDisplay& operator=(const OwnXDisplay&) = delete;

    // Empty when the server runs; otherwise why it does not.
    const std::string& error() const { return _error; }
    const std::string& name() const { return _name; }

private:
    pid_t _server = -1;
    std::string _name;
    std::string _error;
    std::unique_ptr<ScopedEnvironment> _display;
};

} // namespace engine::testing
