#pragma once

#include "engine/2d/Node.h"

namespace engine {

// The root of a running node tree; the director runs one scene at a time.
// Covers the window: content size = the director's window size in points.
class Scene : public Node {
public:
    // Null when init fails.
    static Scene* create();

    ~Scene() override;

    std::string getDescription() const override;
    bool init() override;

protected:
    Scene();
};

} // namespace engine
