#include "engine/extensions/AssetArchive.h"

#include "engine/base/DeflateLimits.h"
#include "engine/base/Log.h"
#include "engine/base/ControlCharacters.h"
#include "engine/platform/FileUtils.h"

#include <minizip/unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::extension {

namespace {

constexpr size_t kMaxEntryName = 512;
constexpr size_t kReadBufferSize = 8192;

bool isRelativeForm(const std::string& path)
{
    return !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos
           && !(path.size() >= 2 && path[1] == ':') && !hasControlCharacter(path);
}

// Copies the open entry into a new file; false on any failure or once the
// archive's budget of unpacked bytes is spent.
bool copyEntry(unzFile archive, const std::string& target, uint64_t& budget)
{
    FILE* out = std::fopen(FileUtils::getInstance()->getSuitableFOpen(target).c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[kReadBufferSize];
    while (ok) {
        const int got = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (got > 0 && static_cast<uint64_t>(got) > budget) {
            log("Unpacking: %s would take the archive past what its size can unpack to\n", target.c_str());
            ok = false;
        }
        if (got < 0)
            ok = false;
        if (got <= 0 || !ok)
            break;
        budget -= static_cast<uint64_t>(got);
        ok = std::fwrite(buffer, 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
    }
    if (out && std::fclose(out) != 0)
        ok = false;
    return ok;
}

} // namespace

bool isAssetPathInStorage(const std::string& storagePath, const std::string& relativePath)
{
    return isRelativeForm(relativePath) && FileUtils::isPathInside(storagePath, relativePath);
}

bool unpackAssetArchive(const std::string& zip, const std::string& storagePath)
{
    FileUtils* files = FileUtils::getInstance();
    const size_t slash = zip.find_last_of("/\\");
    if (slash == std::string::npos)
        return false;
    const std::string root = zip.substr(0, slash + 1);
    const long archiveSize = files->getFileSize(zip);
    if (archiveSize <= 0)
        return false;
    uint64_t budget = static_cast<uint64_t>(archiveSize) * kMaxDeflateRatio;
    unzFile archive = unzOpen(files->getSuitableFOpen(zip).c_str());
    if (!archive)
        return false;
    unz_global_info info{};
    bool ok = unzGetGlobalInfo(archive, &info) == UNZ_OK;

    // Every name is checked before anything is written, so that a refused
    // entry leaves nothing of the archive behind.
    std::vector<std::string> names;
    for (uLong i = 0; ok && i < info.number_entry; ++i) {
        char name[kMaxEntryName + 1] = {};
        unz_file_info entry{};
        if (unzGetCurrentFileInfo(archive, &entry, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK
            || entry.size_filename > kMaxEntryName) {
            ok = false;
            break;
        }
        // A zero byte inside the stored name would hide the rest of it.
        std::string entryName(name, entry.size_filename);
        if (std::strlen(name) != entry.size_filename || !isRelativeForm(entryName)
            || !FileUtils::isPathInside(storagePath, root + entryName)) {
            log("Unpacking %s: refused an entry outside the storage folder\n", zip.c_str());
            ok = false;
            break;
        }
        names.push_back(std::move(entryName));
        if (i + 1 < info.number_entry)
            ok = unzGoToNextFile(archive) == UNZ_OK;
    }
    if (ok && !names.empty())
        ok = unzGoToFirstFile(archive) == UNZ_OK;

    // What this archive made, taken away again when it fails part-way: the
    // files it wrote and the highest folder it created along each path.
    std::vector<std::string> written;
    std::vector<std::string> createdFolders;
    for (size_t i = 0; ok && i < names.size(); ++i) {
        const std::string& entryName = names[i];
        const std::string full = root + entryName;
        const size_t folderEnd = entryName.back() == '/' ? entryName.size() : entryName.find_last_of('/') + 1;
        for (size_t end = entryName.find('/'); end != std::string::npos && end < folderEnd;
             end = entryName.find('/', end + 1)) {
            const std::string folder = root + entryName.substr(0, end + 1);
            if (!files->isDirectoryExist(folder)) {
                createdFolders.push_back(folder);
                break;
            }
        }
        if (entryName.back() == '/') {
            ok = files->createDirectory(full.substr(0, full.size() - 1));
        } else {
            ok = files->createDirectory(full.substr(0, full.find_last_of('/') + 1));
            if (ok && unzOpenCurrentFile(archive) == UNZ_OK) {
                written.push_back(full);
                ok = copyEntry(archive, full, budget);
                unzCloseCurrentFile(archive);
            } else {
                ok = false;
            }
        }
        if (ok && i + 1 < names.size())
            ok = unzGoToNextFile(archive) == UNZ_OK;
    }
    unzClose(archive);
    if (!ok) {
        for (const std::string& file : written)
            files->removeFile(file);
        for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder)
            files->removeDirectory(*folder);
    }
    return ok;
}

} // namespace engine::extension
