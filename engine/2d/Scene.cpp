#include "engine/2d/Scene.h"

#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"

namespace engine {

Scene::Scene()
{
    // camera: the default camera is created and added here, and a listener
    // for "director_projection_changed" re-fits it.
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene::~Scene() = default;

Scene* Scene::create()
{
    auto* scene = new Scene;
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

bool Scene::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

} // namespace engine
