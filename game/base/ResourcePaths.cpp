/*
 * Thin wrappers over the engine's FileUtils singleton: name resolution, whole-file reads, and a
 * scoped switch for its missing-file notices.
 */
#include "game/base/ResourcePaths.h"

#include "engine/platform/FileUtils.h"

std::string GetFullPath(const std::string& name)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->isAbsolutePath(name))
        return name;
    return files->fullPathForFilename(name);
}

std::string ReadTextFile(const std::string& name)
{
    const std::string path = GetFullPath(name);
    // An unresolved name returns empty without asking the file utilities to read anything.
    if (path.empty())
        return {};
    return engine::FileUtils::getInstance()->getStringFromFile(path);
}

// The earlier setting is captured before it is switched off, so nested guards undo in reverse
// order and the outermost one restores the original value.
PopupNoticeGuard::PopupNoticeGuard()
    : _previous(engine::FileUtils::getInstance()->isPopupNotify())
{
    engine::FileUtils::getInstance()->setPopupNotify(false);
}

PopupNoticeGuard::~PopupNoticeGuard()
{
    engine::FileUtils::getInstance()->setPopupNotify(_previous);
}
