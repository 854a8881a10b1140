#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class RenderCommand;

// The commands of one render queue, split five ways by global order and 3D
// flags, plus the depth and culling state found when the queue starts to run.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,    // global order < 0, sorted by it
        OPAQUE_3D = 1,      // order 0, 3D, opaque; as added
        TRANSPARENT_3D = 2, // order 0, 3D, transparent; back to front
        GLOBALZ_ZERO = 3,   // order 0 (or not a number), 2D; as added
        GLOBALZ_POS = 4,    // global order > 0, sorted by it
        QUEUE_COUNT = 5,
    };

    void push_back(RenderCommand* command);
    // All five lists together.
    size_t size() const;
    void sort();
    // Empties the lists, keeping their capacity.
    void clear();

    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return _commands[group]; }
    size_t getSubQueueSize(QUEUE_GROUP group) const { return _commands[group].size(); }

    // Reads GL's cull-face and depth-test enables and depth write mask.
    void saveRenderState();
    // Puts them back in GL and records them in the default state block.
    void restoreRenderState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    bool _isDepthWrite = false;
};

} // namespace engine
