#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style diagnostic line. Goes to the standard output (flushed) and to
// every attached line sink; callable from any thread. Outside text must be
// passed as an argument, never as the format.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each logged line in UTF-8 with its trailing newline.
using LogSink = std::function<void(const std::string& line)>;

// Returns an id for removeLogSink. Sinks run on the logging thread.
int addLogSink(LogSink sink);
void removeLogSink(int id);

} // namespace engine
