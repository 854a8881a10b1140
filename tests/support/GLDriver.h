#pragma once

#include <string>
#include <vector>

namespace engine::testing {

// The GL drivers ("*_dri.so") mapped into this process right now.
std::vector<std::string> loadedGLDriverPaths();

// The GL driver is unloaded when the window library terminates, and the leak
// checker then cannot name the driver's own leaks (the ones a draw leaves
// behind) to suppress them. Keeps every loaded driver mapped until the
// process ends; call it while a context exists.
void keepGLDriversLoaded();

} // namespace engine::testing
