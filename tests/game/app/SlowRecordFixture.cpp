// Preloaded by a test into the run script and every program it starts: an
// opening that creates a file named "sample-server.log" first waits
// KORVANT_SLOW_RECORD_MS milliseconds, as on a loaded machine where the
// process that makes the sample server's record is the last to run.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

void WaitIfRecord(const char* path, int flags)
{
    if (!path || !(flags & O_CREAT))
        return;
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, "sample-server.log") != 0)
        return;
    const char* value = std::getenv("KORVANT_SLOW_RECORD_MS");
    const long ms = value ? std::strtol(value, nullptr, 10) : 0;
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
}

using OpenFunction = int (*)(const char*, int, ...);

} // namespace

// The shell's redirections open their files with open().
extern "C" int open(const char* path, int flags, ...)
{
    // The mode is there only when the opening may create the file.
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    WaitIfRecord(path, flags);
    static const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    return next(path, flags, mode);
}
