#pragma once

namespace engine {

// Whether a debugger watched the process at start-up. The renderer picks its
// batch upload path by it. Nothing attaches one on this platform, so it
// starts false unless KORVANT_DEBUGGER_PRESENT=1 is in the environment;
// tests switch it to cover both paths.
bool isDebuggerPresent();
void setDebuggerPresent(bool present);

} // namespace engine
