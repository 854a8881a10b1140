#include "game/app/DesktopGlueStandIn.h"

#include "engine/platform/FileUtils.h"

namespace {

std::string& crashCustomInfo()
{
    static std::string s_text;
    return s_text;
}

} // namespace

void SetCrashCustomInfo(const std::string& text)
{
    crashCustomInfo() = text;
}

const std::string& GetCrashCustomInfo()
{
    return crashCustomInfo();
}

std::string GetScreenshotFolder()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + "screenshots/";
    files->createDirectory(folder);
    return folder;
}
