#pragma once

namespace engine {

// Whether a debugger was attached to the process when it started (it had a
// tracer), read once before the program's entry. The renderer picks its
// batch upload path by it; tests switch it to cover both paths.
bool isDebuggerPresent();
void setDebuggerPresent(bool present);

} // namespace engine
