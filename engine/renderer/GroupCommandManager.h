#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Renderer;

// Hands out render-queue ids for group commands: a released id is reused
// (the most recently released first) before the renderer makes a new queue.
// Belongs to its renderer.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    int32_t getGroupID();
    // An id that is not in use (released already, or never handed out) is ignored.
    void releaseGroupID(int32_t groupID);

private:
    Renderer* _renderer; // the owner
    std::unordered_map<int32_t, bool> _groupMapping;
    std::vector<int32_t> _releasedIDs;
};

} // namespace engine
