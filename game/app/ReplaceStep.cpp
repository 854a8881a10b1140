/*
 * Renames the running file over the path found by removing the copy suffix from its own path, then
 * starts that file with no arguments. An empty path from either lookup stops the step.
 */
#include "game/app/ReplaceStep.h"

#include "game/app/ProcessStart.h"
#include "game/app/UpdateCopyName.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void PerformReplaceStep()
{
    const std::string self = RunningExecutablePath();
    const std::string target = UpdateTargetPath(self);
    if (target.empty())
        return;
    if (std::rename(self.c_str(), target.c_str()) != 0) {
        engine::log("replace: cannot move %s to %s: %s", self.c_str(), target.c_str(), std::strerror(errno));
        return;
    }
    StartDetached(target, {});
}
