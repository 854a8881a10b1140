#include "engine/renderer/GroupCommand.h"

#include "engine/base/Director.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

namespace engine {

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    _renderQueueID = Director::getInstance()->getRenderer()->getGroupCommandManager()->getGroupID();
}

GroupCommand::~GroupCommand()
{
    // A group that outlives the director has no manager left to give back to.
    Director* director = Director::getInstanceIfExists();
    if (director && director->getRenderer())
        director->getRenderer()->getGroupCommandManager()->releaseGroupID(_renderQueueID);
}

} // namespace engine
