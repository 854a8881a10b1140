/*
 * Keeps the crash text in a function-local static, built on first use, so even calls made during
 * static initialisation find it.
 */
#include "game/app/DesktopGlueStandIn.h"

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
