#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Director;
class GLViewImpl;
class Scene;
} // namespace engine

// The hidden window of the engine's own that the scene benchmarks draw in:
// attached to the director, without vsync, with the 2D projection and a
// running scene. Each benchmark lets go of the scene and the view itself,
// after its own GL objects.
struct SceneWindow {
    // False, with error set, when there is no window.
    bool open(const char* title, int width, int height, std::string* error);
    // The running scene's pass, as the director's frame runs it.
    void drawFrame();
    // What the frames drawn so far left on the screen, RGBA rows bottom up.
    std::vector<uint8_t> pixels() const;

    engine::GLViewImpl* view = nullptr;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    int width = 0;
    int height = 0;
};
