#include "engine/extensions/UpdateStaging.h"

#include "engine/base/Log.h"
#include "engine/extensions/AssetArchive.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace engine::extension {

namespace {

namespace fs = std::filesystem;

constexpr char kRecordHeader[] = "update commit 1";
constexpr char kRecordEnd[] = "end";
// A line of the record per move: the kind's name, a blank and the path.
// The order is that of UpdateStaging::Kind.
const std::string kKindNames[] = {"drop", "folder", "replace", "add"};

UpdateStaging::StepHook& stepHook()
{
    static UpdateStaging::StepHook hook;
    return hook;
}

void step(const std::string& name)
{
    if (stepHook())
        stepHook()(name);
}

// What lies below a folder, relative to it, each folder before its content
// and ending in '/'; links are listed as files, never followed. False when
// the folder could not be listed whole.
bool entriesBelow(const std::string& folder, std::vector<std::string>* entries)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        log("Update staging: %s is not a folder\n", folder.c_str());
        return false;
    }
    fs::recursive_directory_iterator it(folder, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        if (fs::is_directory(status))
            relative += '/';
        entries->push_back(std::move(relative));
    }
    if (error) {
        log("Update staging: could not list %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    return true;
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

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('/') + 1);
}

bool makeFolderOf(const std::string& path)
{
    return FileUtils::getInstance()->createDirectory(folderOf(path));
}

// A folder of the update's own: a link or anything else at its place is
// removed, never followed; the folder is made when asked.
bool ownFolder(const std::string& folder, bool make)
{
    const std::string path = folder.substr(0, folder.size() - 1);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        const bool link = fs::is_symlink(status);
        if (!fs::remove(path, error)) {
            log("Update staging: could not remove the %s in the place of the folder %s: %s\n", link ? "link" : "file",
                folder.c_str(), error.message().c_str());
            return false;
        }
        log("Update staging: removed the %s in the place of the folder %s\n", link ? "link" : "file", folder.c_str());
    }
    return !make || FileUtils::getInstance()->createDirectory(folder);
}

// Every folder of the relative folder path below root (a real folder,
// ending in '/') made a real folder, one step at a time, so that nothing
// below root is reached through a link.
bool realFolders(const std::string& root, const std::string& relativeFolder)
{
    std::string folder = root;
    for (size_t start = 0; start < relativeFolder.size();) {
        const size_t slash = relativeFolder.find('/', start);
        const size_t end = slash == std::string::npos ? relativeFolder.size() : slash;
        folder.append(relativeFolder, start, end - start).push_back('/');
        start = end + 1;
        if (!ownFolder(folder, true))
            return false;
    }
    return true;
}

// Removes a link at the path, never what it points to, with a log line.
bool removeLinkAt(const std::string& path)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return true;
    if (!fs::remove(path, error)) {
        log("Update staging: could not remove the link %s: %s\n", printablePath(path).c_str(), error.message().c_str());
        return false;
    }
    log("Update staging: removed the link %s\n", printablePath(path).c_str());
    return true;
}

// A path of the record, as the commit writes it and a start reads it back:
// resolved, in the storage folder, none of the update's own files; so no
// control character either, and no line break.
bool isRecordedPath(const std::string& storagePath, const std::string& path, bool folder)
{
    return !path.empty() && (path.back() == '/') == folder && isAssetPathInStorage(storagePath, path)
           && resolveAssetPath(path) == path && !isUpdateOwnPath(path);
}

// The folders of a relative file or folder path, each ending in '/'.
void addFoldersOf(const std::string& path, std::set<std::string>* folders)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        folders->insert(path.substr(0, slash + 1));
}

} // namespace

UpdateStaging::UpdateStaging(const std::string& storagePath)
    : _storagePath(storagePath)
    , _folder(storagePath + AssetsManagerEx::STAGING_FOLDERNAME + "/")
    , _newFolder(_folder + "new/")
    , _unpackFolder(_folder + "unpack/")
    , _archiveFolder(_folder + "archives/")
    , _asideFolder(_folder + "aside/")
    , _recordPath(_folder + "commit")
    , _manifestCopy(_folder + AssetsManagerEx::MANIFEST_FILENAME)
{
}

void UpdateStaging::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

bool UpdateStaging::prepare()
{
    return ownFolder(_folder, true) && ownFolder(_newFolder, true) && ownFolder(_archiveFolder, true)
           && ownFolder(_asideFolder, true);
}

bool UpdateStaging::makeWayFor(const std::string& path, const std::string& partialSuffix)
{
    if (path.compare(0, _folder.size(), _folder) != 0 || path.size() == _folder.size())
        return false;
    const std::string relative = path.substr(_folder.size());
    return realFolders(_folder, folderOf(relative)) && removeLinkAt(path)
           && (partialSuffix.empty() || removeLinkAt(path + partialSuffix));
}

bool UpdateStaging::isStagedFile(const std::string& path)
{
    std::error_code error;
    return makeWayFor(path) && fs::is_regular_file(fs::symlink_status(path, error));
}

bool UpdateStaging::clear()
{
    if (hasRecord()) {
        log("Update staging: %s stands; the staging folder is kept\n", _recordPath.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    // A file or a link at the folder's name is not followed either.
    return files->removeDirectory(_folder) || (ownFolder(_folder, false) && !occupied(_folder));
}

bool UpdateStaging::unpackArchive(const std::string& archivePath, std::vector<std::string>* entries)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string zip = stagedPath(archivePath, true);
    entries->clear();
    bool ok = prepare();
    // Left by a run that ended while it unpacked.
    if (ok)
        files->removeDirectory(_unpackFolder);
    ok = ok && ownFolder(_unpackFolder, true) && unpackAssetArchive(zip, archivePath, _unpackFolder)
         && entriesBelow(_unpackFolder, entries);
    if (ok) {
        for (const std::string& entry : *entries) {
            const std::string staged = _newFolder + entry;
            if (entry.back() == '/')
                ok = realFolders(_newFolder, entry);
            else
                ok = realFolders(_newFolder, folderOf(entry)) && !isFolder(staged)
                     && files->renameFile(_unpackFolder + entry, staged);
            if (!ok) {
                log("Update staging: could not stage %s of %s\n", entry.c_str(), archivePath.c_str());
                break;
            }
        }
    }
    // Never through a link that could not be removed.
    if (isFolder(_folder)) {
        files->removeDirectory(_unpackFolder);
        if (!ok)
            files->removeFile(zip);
    }
    return ok;
}

UpdateStaging::CommitResult UpdateStaging::commit(const std::string& version, const std::string& manifest,
                                                  const std::vector<std::string>& stagedPaths,
                                                  const std::vector<std::string>& droppedPaths)
{
    FileUtils* files = FileUtils::getInstance();
    _failedPath.clear();
    const auto refuse = [this](const std::string& path, const char* why) {
        log("Update staging: %s %s; nothing is installed\n", why, printablePath(path).c_str());
        _failedPath = path;
        return CommitResult::Failed;
    };
    if (hasRecord())
        return refuse(_recordPath, "the record of an earlier commit stands at");
    if (!prepare())
        return refuse(_folder, "could not make the folders of");
    // Set aside by a commit whose record is gone: of no use to anyone.
    files->removeDirectory(_asideFolder);
    if (!ownFolder(_asideFolder, true))
        return refuse(_asideFolder, "could not make");

    // What the update staged, and the folders that hold it.
    std::set<std::string> stagedFiles;
    std::set<std::string> stagedFolders;
    for (const std::string& path : stagedPaths) {
        if (path.empty())
            continue;
        if (path.back() == '/')
            stagedFolders.insert(path);
        else
            stagedFiles.insert(path);
        addFoldersOf(path, &stagedFolders);
    }
    if (!removeForeignEntries(stagedFiles, stagedFolders))
        return refuse(_newFolder, "the staged files are not the update's, or not all there, in");

    // Dropped files go aside first: a folder of the new version may take
    // the place of one. A staged file of the same path replaces it instead.
    // Several keys of one file drop it once.
    std::vector<Entry> entries;
    for (const std::string& path : std::set<std::string>(droppedPaths.begin(), droppedPaths.end())) {
        const std::string target = _storagePath + path;
        if (!path.empty() && path.back() != '/' && stagedFiles.count(path) == 0 && occupied(target) && !isFolder(target))
            entries.push_back({Kind::Drop, path});
    }
    // In order, each folder before what it holds.
    for (const std::string& folder : stagedFolders) {
        if (!isFolder(_storagePath + folder))
            entries.push_back({Kind::Folder, folder});
    }
    for (const std::string& path : stagedFiles) {
        const std::string target = _storagePath + path;
        if (isFolder(target))
            return refuse(path, "a folder is in the place of the staged file");
        entries.push_back({occupied(target) ? Kind::Replace : Kind::Add, path});
    }
    // The record holds only what a start reads back: the rule readRecord
    // applies.
    for (const Entry& entry : entries) {
        if (!isRecordedPath(_storagePath, entry.path, entry.kind == Kind::Folder))
            return refuse(entry.path, "the record cannot name");
    }

    // What a start after a power loss rolls forward or back must be on the
    // disk before the record that sends it there.
    if (!files->writeStringToFileDurably(manifest, _manifestCopy) || !files->syncFileSystem(_storagePath))
        return refuse(_manifestCopy, "could not write and flush");
    if (!writeRecord(version, entries))
        return refuse(_recordPath, "could not write and flush");
    step("record");

    for (const Entry& entry : entries) {
        if (!moveIn(entry)) {
            _failedPath = entry.path;
            log("Update staging: could not put %s in place; the installed files are put back\n", entry.path.c_str());
            return rollBack(entries) ? CommitResult::Failed : CommitResult::Stuck;
        }
    }
    // The moves reach the disk before the manifest that vouches for them.
    const std::string installed = _storagePath + AssetsManagerEx::MANIFEST_FILENAME;
    if (!files->syncFileSystem(_storagePath) || !files->renameFile(_manifestCopy, installed)) {
        _failedPath = AssetsManagerEx::MANIFEST_FILENAME;
        log("Update staging: could not install %s; the installed files are put back\n", installed.c_str());
        return rollBack(entries) ? CommitResult::Failed : CommitResult::Stuck;
    }
    // Installed from here on, whatever the flush says: the next start
    // finishes the commit rather than putting files under the new manifest
    // back.
    if (!files->syncDirectory(_storagePath))
        log("Update staging: could not flush %s\n", _storagePath.c_str());
    step("manifest");
    finish();
    return CommitResult::Installed;
}

bool UpdateStaging::removeForeignEntries(const std::set<std::string>& stagedFiles,
                                         const std::set<std::string>& stagedFolders)
{
    std::vector<std::string> listed;
    if (!entriesBelow(_newFolder, &listed))
        return false;
    FileUtils* files = FileUtils::getInstance();
    std::string removedFolder;
    for (const std::string& entry : listed) {
        // Gone with a folder removed before.
        if (!removedFolder.empty() && entry.compare(0, removedFolder.size(), removedFolder) == 0)
            continue;
        const std::string path = _newFolder + entry;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (entry.back() == '/' ? stagedFolders.count(entry) != 0
                                : stagedFiles.count(entry) != 0 && fs::is_regular_file(status))
            continue;
        const bool removed = entry.back() == '/' ? files->removeDirectory(path) : fs::remove(path, error);
        if (!removed) {
            log("Update staging: could not remove %s, which the update did not stage\n", printablePath(path).c_str());
            return false;
        }
        log("Update staging: removed %s, which the update did not stage; it is not installed\n",
            printablePath(path).c_str());
        if (entry.back() == '/')
            removedFolder = entry;
    }
    for (const std::string& file : stagedFiles) {
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(_newFolder + file, error))) {
            log("Update staging: the staged file %s is missing\n", printablePath(_newFolder + file).c_str());
            return false;
        }
    }
    return true;
}

bool UpdateStaging::hasRecord() const
{
    return occupied(_recordPath);
}

bool UpdateStaging::hasUnreadableRecord() const
{
    std::string version;
    std::vector<Entry> entries;
    return hasRecord() && !readRecord(&version, &entries);
}

bool UpdateStaging::recover()
{
    // Only a folder of the update's own holds a record.
    if (!ownFolder(_folder, false))
        return false;
    if (!isFolder(_folder))
        return true;
    FileUtils* files = FileUtils::getInstance();
    files->removeFile(_recordPath + ".tmp");
    if (!hasRecord())
        return removeLeftovers();
    // A link at one of its folders is nothing the commit set aside or staged.
    if (!ownFolder(_newFolder, false) || !ownFolder(_asideFolder, false))
        return false;
    std::string version;
    std::vector<Entry> entries;
    if (!readRecord(&version, &entries)) {
        log("Update staging: the record %s of an update cut short cannot be read; it is kept, and no update is "
            "installed until it is removed\n",
            _recordPath.c_str());
        return false;
    }
    if (occupied(_manifestCopy)) {
        log("Update staging: the last run ended while it installed version %s; the installed version is put back\n",
            version.c_str());
        return rollBack(entries);
    }
    log("Update staging: the last run ended after it installed version %s; its installation is finished\n",
        version.c_str());
    return finish();
}

bool UpdateStaging::removeLeftovers()
{
    FileUtils* files = FileUtils::getInstance();
    // Without a temporary manifest nothing resumes what is staged: a
    // finished commit cut while it removed the folder, or an update given up.
    if (!files->isFileExist(_storagePath + AssetsManagerEx::TEMP_MANIFEST_FILENAME)) {
        if (!clear())
            return false;
        step("leftovers");
        return true;
    }
    // Only a record gives the files set aside a use, and only a running
    // unpacking its folder.
    for (const std::string& folder : {_asideFolder, _unpackFolder}) {
        if (isFolder(folder) && !files->removeDirectory(folder))
            return false;
        if (!ownFolder(folder, false))
            return false;
    }
    step("leftovers");
    return true;
}

bool UpdateStaging::moveIn(const Entry& entry)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string target = _storagePath + entry.path;
    const std::string aside = _asideFolder + entry.path;
    switch (entry.kind) {
    case Kind::Folder:
        if (!files->createDirectory(target))
            return false;
        step("folder " + entry.path);
        return true;
    case Kind::Drop:
    case Kind::Replace:
        if (!realFolders(_asideFolder, folderOf(entry.path)) || !files->renameFileIfFree(target, aside))
            return false;
        step("aside " + entry.path);
        if (entry.kind == Kind::Drop)
            return true;
        break;
    case Kind::Add:
        break;
    }
    if (!makeFolderOf(target) || !files->renameFileIfFree(_newFolder + entry.path, target))
        return false;
    step("in " + entry.path);
    return true;
}

bool UpdateStaging::rollBack(const std::vector<Entry>& entries)
{
    bool whole = true;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        whole = putBack(*entry) && whole;
    FileUtils* files = FileUtils::getInstance();
    // The record goes only once every put-back is on the disk.
    if (!whole || !files->syncFileSystem(_storagePath) || !removeRecord())
        return false;
    step("rolled back");
    files->removeDirectory(_asideFolder);
    step("aside removed");
    files->removeFile(_manifestCopy);
    step("staged manifest removed");
    return true;
}

bool UpdateStaging::putBack(const Entry& entry)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string target = _storagePath + entry.path;
    const std::string staged = _newFolder + entry.path;
    const std::string aside = _asideFolder + entry.path;
    if (entry.kind == Kind::Folder) {
        // Only when empty: anything else in it is not the commit's.
        std::error_code error;
        if (isFolder(target) && fs::remove(target, error))
            step("unfolder " + entry.path);
        return true;
    }
    // Nothing is reached through a link below the staging folder.
    if ((entry.kind != Kind::Add && !realFolders(_asideFolder, folderOf(entry.path)))
        || (entry.kind != Kind::Drop && !realFolders(_newFolder, folderOf(entry.path)))) {
        log("Update staging: could not make the folders of %s; the next start tries again\n", entry.path.c_str());
        return false;
    }
    // A replaced file not yet set aside is still in place.
    if (entry.kind == Kind::Replace && !occupied(aside))
        return true;
    if (entry.kind != Kind::Drop && occupied(target) && !occupied(staged)) {
        // Back among the staged files, for a resume.
        if (!files->renameFileIfFree(target, staged)) {
            log("Update staging: could not take %s back out; the next start tries again\n", entry.path.c_str());
            return false;
        }
        step("out " + entry.path);
    }
    if (entry.kind == Kind::Add || !occupied(aside))
        return true;
    if (!makeFolderOf(target) || !files->renameFileIfFree(aside, target)) {
        log("Update staging: could not put %s back; its copy stays in %s and the next start tries again\n",
            entry.path.c_str(), aside.c_str());
        return false;
    }
    step("back " + entry.path);
    return true;
}

bool UpdateStaging::writeRecord(const std::string& version, const std::vector<Entry>& entries)
{
    std::string text = std::string(kRecordHeader) + "\nversion " + printablePath(version) + "\n";
    // The commit has checked every path with readRecord's rule.
    for (const Entry& entry : entries)
        text += kKindNames[static_cast<int>(entry.kind)] + " " + entry.path + "\n";
    text += std::string(kRecordEnd) + "\n";
    return FileUtils::getInstance()->writeStringToFileDurably(text, _recordPath);
}

bool UpdateStaging::readRecord(std::string* version, std::vector<Entry>* entries) const
{
    std::ifstream in(_recordPath, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kRecordHeader || !std::getline(in, line)
        || line.compare(0, 8, "version ") != 0)
        return false;
    *version = printablePath(line.substr(8));
    while (std::getline(in, line)) {
        if (line == kRecordEnd)
            return true;
        const size_t space = line.find(' ');
        const auto name = std::find(std::begin(kKindNames), std::end(kKindNames), line.substr(0, space));
        if (space == std::string::npos || name == std::end(kKindNames))
            return false;
        const Entry entry{static_cast<Kind>(name - std::begin(kKindNames)), line.substr(space + 1)};
        if (!isRecordedPath(_storagePath, entry.path, entry.kind == Kind::Folder))
            return false;
        entries->push_back(entry);
    }
    // Cut short: no end line.
    return false;
}

bool UpdateStaging::removeRecord()
{
    FileUtils* files = FileUtils::getInstance();
    if (!files->removeFile(_recordPath) && occupied(_recordPath)) {
        log("Update staging: could not remove %s\n", _recordPath.c_str());
        return false;
    }
    return files->syncDirectory(_folder);
}

bool UpdateStaging::finish()
{
    FileUtils* files = FileUtils::getInstance();
    files->removeFile(_storagePath + AssetsManagerEx::TEMP_MANIFEST_FILENAME);
    step("temporary manifest");
    if (!removeRecord())
        return false;
    step("unrecord");
    // The old copies first, the largest part, then the archives.
    files->removeDirectory(_asideFolder);
    step("aside removed");
    files->removeDirectory(_archiveFolder);
    step("archives removed");
    files->removeDirectory(_folder);
    step("cleared");
    return true;
}

} // namespace engine::extension
