#include "engine/base/Log.h"

#include "engine/base/Console.h"
#include "engine/base/Director.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr size_t kBufferSize = 16 * 1024;
// vsnprintf truncates at this many bytes including the terminator, leaving
// room for the newline in the 16 KB buffer.
constexpr size_t kFormatLimit = kBufferSize - 3;
// A format error doubles the buffer and retries; a persistent one must not
// loop until memory runs out.
constexpr size_t kMaxBufferSize = 1024 * 1024;

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::pair<int, LogSink>>& sinks()
{
    static std::vector<std::pair<int, LogSink>> s;
    return s;
}

int s_nextSinkId = 1;

void emit(const char* text, size_t length)
{
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);

    std::vector<LogSink> copy;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        if (sinks().empty())
            return;
        copy.reserve(sinks().size());
        for (auto& entry : sinks())
            copy.push_back(entry.second);
    }
    const std::string line(text, length);
    for (auto& sink : copy)
        sink(line);
}

} // namespace

void log(const char* format, ...)
{
    size_t bufferSize = kBufferSize;
    size_t limit = kFormatLimit;
    while (true) {
        char* buffer = static_cast<char*>(std::malloc(bufferSize));
        if (!buffer)
            return;
        va_list args;
        va_start(args, format);
        int written = std::vsnprintf(buffer, limit, format, args);
        va_end(args);
        if (written < 0) {
            std::free(buffer);
            bufferSize *= 2;
            limit = bufferSize - 3;
            if (bufferSize > kMaxBufferSize)
                return;
            continue;
        }
        size_t length = std::min(static_cast<size_t>(written), limit - 1);
        buffer[length++] = '\n';
        buffer[length] = '\0';
        emit(buffer, length);
        // The non-creating accessor: a log line must never build a director
        // (workers log too, and the first line may come before it exists).
        if (Director* director = Director::getInstanceIfExists()) {
            if (Console* console = director->getConsole())
                console->log(buffer);
        }
        std::free(buffer);
        return;
    }
}

int addLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    int id = s_nextSinkId++;
    sinks().emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    auto& s = sinks();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->first == id) {
            s.erase(it);
            return;
        }
    }
}

} // namespace engine
