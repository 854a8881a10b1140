#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

// The process-wide store of animations by name; holds one reference on
// each. Main thread only.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    // Releases the cache and every animation in it.
    static void destroyInstance();

    ~AnimationCache() override;

    // Stores the animation under the name (retained), replacing an earlier one.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when no animation has the name.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    std::unordered_map<std::string, Animation*> _animations;
};

} // namespace engine
