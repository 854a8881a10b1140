#include "engine/extensions/AssetArchive.h"

#include "engine/base/ControlCharacters.h"
#include "engine/base/DeflateLimits.h"
#include "engine/base/Log.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/platform/FileUtils.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine::extension {

namespace {

constexpr size_t kMaxEntryName = 512;
constexpr size_t kReadBufferSize = 8192;
// Where a path is checked from: whether it climbs out of the storage folder
// does not depend on where that folder is.
constexpr const char* kStandInStorage = "/storage/";
// The high half of an entry's external attributes holds a Unix mode when
// the archive was made on Unix.
constexpr unsigned kMadeOnUnix = 3;
constexpr unsigned long kModeTypeMask = 0170000;
constexpr unsigned long kModeLink = 0120000;

bool isRelativeForm(const std::string& path)
{
    return !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos
           && !(path.size() >= 2 && path[1] == ':') && !hasControlCharacter(path);
}

bool isLink(const unz_file_info& entry)
{
    return (entry.version >> 8) == kMadeOnUnix && ((entry.external_fa >> 16) & kModeTypeMask) == kModeLink;
}

// Copies the open entry into a new file; false on any failure, a damaged
// entry among them, or once the archive's budget of unpacked bytes is spent.
bool copyEntry(unzFile archive, const std::string& target, uint64_t& budget)
{
    // Set by a failed write (a full disk); a damaged entry sets none.
    errno = 0;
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
    // Reports a checksum that differs from the data read.
    if (unzCloseCurrentFile(archive) != UNZ_OK)
        ok = false;
    return ok;
}

} // namespace

bool isAssetPathInStorage(const std::string& storagePath, const std::string& relativePath)
{
    return isRelativeForm(relativePath) && FileUtils::isPathInside(storagePath, relativePath);
}

std::string resolveAssetPath(const std::string& relativePath)
{
    const std::string resolved = std::filesystem::path(relativePath).lexically_normal().generic_string();
    return resolved == "." ? std::string() : resolved;
}

bool isUpdateOwnPath(const std::string& resolvedPath)
{
    const std::string first = resolvedPath.substr(0, resolvedPath.find('/'));
    for (const char* name : {AssetsManagerEx::MANIFEST_FILENAME, AssetsManagerEx::TEMP_MANIFEST_FILENAME,
                             AssetsManagerEx::VERSION_FILENAME, AssetsManagerEx::STAGING_FOLDERNAME}) {
        if (first == name)
            return true;
    }
    return false;
}

std::string printablePath(const std::string& path)
{
    std::string shown = path;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return shown;
}

bool unpackAssetArchive(const std::string& zip, const std::string& archivePath, const std::string& intoFolder)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string archiveFolder = archivePath.substr(0, archivePath.find_last_of('/') + 1);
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
    // entry writes nothing.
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
        const std::string entryName(name, entry.size_filename);
        const std::string inStorage = archiveFolder + entryName;
        const std::string resolved = resolveAssetPath(inStorage);
        if (std::strlen(name) != entry.size_filename || !isRelativeForm(entryName)
            || !isAssetPathInStorage(kStandInStorage, inStorage)) {
            log("Unpacking %s: refused an entry outside the storage folder\n", zip.c_str());
            ok = false;
        } else if (isUpdateOwnPath(resolved) || resolved == archivePath
                   || resolved.compare(0, archivePath.size() + 1, archivePath + "/") == 0) {
            log("Unpacking %s: refused the entry %s, which names the update's own files\n", zip.c_str(),
                resolved.c_str());
            ok = false;
        } else if (isLink(entry)) {
            log("Unpacking %s: refused the link %s\n", zip.c_str(), resolved.c_str());
            ok = false;
        }
        if (!ok)
            break;
        names.push_back(resolved);
        if (i + 1 < info.number_entry)
            ok = unzGoToNextFile(archive) == UNZ_OK;
    }
    if (ok && !names.empty())
        ok = unzGoToFirstFile(archive) == UNZ_OK;

    for (size_t i = 0; ok && i < names.size(); ++i) {
        const std::string full = intoFolder + names[i];
        if (full.back() == '/') {
            ok = files->createDirectory(full.substr(0, full.size() - 1));
        } else {
            ok = files->createDirectory(full.substr(0, full.find_last_of('/') + 1))
                 && unzOpenCurrentFile(archive) == UNZ_OK && copyEntry(archive, full, budget);
        }
        if (!ok)
            log("Unpacking %s: could not unpack %s (%s)\n", zip.c_str(), names[i].c_str(),
                errno != 0 ? std::strerror(errno) : "damaged");
        if (ok && i + 1 < names.size())
            ok = unzGoToNextFile(archive) == UNZ_OK;
    }
    unzClose(archive);
    return ok;
}

} // namespace engine::extension
