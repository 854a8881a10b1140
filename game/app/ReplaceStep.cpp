#include "game/app/ReplaceStep.h"

#include "game/app/UpdateCopyName.h"

#include "engine/base/Log.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

std::string runningExecutable()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

// Starts the program in a session of its own, so it outlives this process
// without becoming its child to wait for; no shell, no arguments.
bool startDetached(const std::string& program)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        engine::log("replace: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

} // namespace

void PerformReplaceStep()
{
    const std::string self = runningExecutable();
    const std::string target = UpdateTargetPath(self);
    if (target.empty())
        return;
    if (std::rename(self.c_str(), target.c_str()) != 0) {
        engine::log("replace: cannot move %s to %s: %s", self.c_str(), target.c_str(), std::strerror(errno));
        return;
    }
    startDetached(target);
}
