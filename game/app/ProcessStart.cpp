/*
 * Finds this process's own executable through the /proc/self/exe link and starts other programs
 * with posix_spawn in a new session. The child's id is dropped and it is never waited for, so the
 * started program runs on its own and only the start itself can fail.
 */
#include "game/app/ProcessStart.h"

#include "engine/base/Log.h"

#include <spawn.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

std::string RunningExecutablePath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating zero and silently cuts a long path, so a result that fills the
    // whole buffer may be cut off and is rejected.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must outlive the posix_spawn call and must
    // not grow after this loop.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        engine::log("cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    return true;
}
