#pragma once

#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace game::testing {

// Runs the test in a fresh working folder, as the client runs in its own:
// the current directory (where "logs/" goes) and the file utilities' first
// search path are the folder; both come back when it goes.
class WorkingFolder {
public:
    WorkingFolder()
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer - 1))
            _previous = buffer;
        if (chdir(_dir.path().c_str()) != 0)
            _previous.clear();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(_dir.path());
        files->setSearchPaths({});
    }
    ~WorkingFolder()
    {
        if (!_previous.empty() && chdir(_previous.c_str()) != 0)
            std::abort();
    }

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::string& path() const { return _dir.path(); }
    std::string write(const std::string& relativePath, const std::string& contents) const
    {
        return _dir.write(relativePath, contents);
    }

private:
    engine::testing::TempDir _dir;
    std::string _previous;
};

// Sets an environment variable while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : _name(name)
    {
        if (const char* old = std::getenv(name)) {
            _hadValue = true;
            _old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (_hadValue)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* _name;
    std::string _old;
    bool _hadValue = false;
};

} // namespace game::testing
