#include "engine/extensions/UpdateStaging.h"

#include "engine/base/Log.h"
#include "engine/extensions/AssetArchive.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/platform/FileUtils.h"

#include <filesystem>
#include <system_error>

namespace engine::extension {

namespace {

namespace fs = std::filesystem;

// What lies below a folder, relative to it, each folder before its content
// and ending in '/'; links are listed as files, never followed.
std::vector<std::string> entriesBelow(const std::string& folder)
{
    std::vector<std::string> entries;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return entries;
    fs::recursive_directory_iterator it(folder, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::string relative = it->path().lexically_relative(folder).generic_string();
        if (it->is_directory(error) && !it->is_symlink(error))
            relative += '/';
        entries.push_back(std::move(relative));
    }
    if (error)
        log("Update staging: could not list %s: %s\n", folder.c_str(), error.message().c_str());
    return entries;
}

// Anything at the path, a dangling link too.
bool occupied(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

} // namespace

UpdateStaging::UpdateStaging(const std::string& storagePath)
    : _storagePath(storagePath)
    , _folder(storagePath + AssetsManagerEx::STAGING_FOLDERNAME + "/")
    , _newFolder(_folder + "new/")
    , _unpackFolder(_folder + "unpack/")
    , _asideFolder(_folder + "aside/")
{
}

void UpdateStaging::clear()
{
    FileUtils::getInstance()->removeDirectory(_folder);
    _moves.clear();
    _madeFolders.clear();
}

bool UpdateStaging::unpackArchive(const std::string& archivePath)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string zip = stagedPath(archivePath);
    // Left by a run that ended while it unpacked.
    files->removeDirectory(_unpackFolder);
    bool ok = files->createDirectory(_unpackFolder) && unpackAssetArchive(zip, archivePath, _unpackFolder);
    if (ok) {
        for (const std::string& entry : entriesBelow(_unpackFolder)) {
            const std::string staged = _newFolder + entry;
            if (entry.back() == '/')
                ok = files->createDirectory(staged);
            else
                ok = !isFolder(staged) && files->renameFile(_unpackFolder + entry, staged);
            if (!ok) {
                log("Update staging: could not stage %s of %s\n", entry.c_str(), archivePath.c_str());
                break;
            }
        }
    }
    files->removeDirectory(_unpackFolder);
    files->removeFile(zip);
    return ok;
}

bool UpdateStaging::commit(const std::vector<std::string>& droppedPaths)
{
    _moves.clear();
    _madeFolders.clear();
    _failedPath.clear();
    const auto fail = [this](const std::string& path) {
        log("Update staging: could not put %s in place; the installed files are put back\n", path.c_str());
        _failedPath = path;
        rollBack();
        return false;
    };
    // Dropped files go aside first: a folder of the new version may take
    // the place of one.
    for (const std::string& path : droppedPaths) {
        if (!path.empty() && path.back() != '/' && occupied(_storagePath + path) && !isFolder(_storagePath + path)
            && !moveFile(_storagePath + path, _asideFolder + path))
            return fail(path);
    }
    for (const std::string& entry : entriesBelow(_newFolder)) {
        const std::string target = _storagePath + entry;
        if (entry.back() == '/') {
            if (!makeFolder(target))
                return fail(entry);
            continue;
        }
        if (occupied(target) && (isFolder(target) || !moveFile(target, _asideFolder + entry)))
            return fail(entry);
        if (!makeFolder(target.substr(0, target.find_last_of('/') + 1)) || !moveFile(_newFolder + entry, target))
            return fail(entry);
    }
    return true;
}

void UpdateStaging::rollBack()
{
    FileUtils* files = FileUtils::getInstance();
    for (auto move = _moves.rbegin(); move != _moves.rend(); ++move) {
        if (!files->renameFile(move->to, move->from))
            log("Update staging: could not put %s back\n", move->from.c_str());
    }
    for (auto folder = _madeFolders.rbegin(); folder != _madeFolders.rend(); ++folder)
        files->removeDirectory(*folder);
    _moves.clear();
    _madeFolders.clear();
}

bool UpdateStaging::moveFile(const std::string& from, const std::string& to)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files->createDirectory(to.substr(0, to.find_last_of('/') + 1)) || !files->renameFile(from, to))
        return false;
    _moves.push_back({from, to});
    return true;
}

bool UpdateStaging::makeFolder(const std::string& folder)
{
    if (isFolder(folder))
        return true;
    // The highest missing folder: removing it takes the ones below along.
    std::string highest = folder;
    while (highest.size() > _storagePath.size()) {
        const size_t slash = highest.find_last_of('/', highest.size() - 2);
        if (slash == std::string::npos || slash + 1 <= _storagePath.size() || isFolder(highest.substr(0, slash + 1)))
            break;
        highest = highest.substr(0, slash + 1);
    }
    const bool made = FileUtils::getInstance()->createDirectory(folder);
    if (isFolder(highest))
        _madeFolders.push_back(highest);
    return made;
}

} // namespace engine::extension
