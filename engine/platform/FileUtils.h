#pragma once

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// The engine's gateway to files: turns the relative names of resources into
// full paths through the search paths and resolution folders (remembering
// every hit), reads whole files, writes, renames and removes files and
// folders, and knows the per-user writable folder. Paths are UTF-8 with '/'
// separators; folder strings end in '/'.
//
// Names may be resolved from worker threads (texture, sprite-sheet and audio
// loaders): the full-path cache and the lookup configuration are guarded by a
// shared mutex. The getters that return references are for the main thread.
class FileUtils {
public:
    // Created on first use.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // The whole file found for the name. The text ends at the first 0 byte;
    // both are empty when the file is missing, unreadable or empty.
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    // A malloc'ed buffer the caller frees, or null; *size is the byte count.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One entry of a ZIP archive by its exact, case-sensitive name; a
    // malloc'ed buffer the caller frees, or null.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // Empty when the name is found nowhere. Absolute names come back as given.
    virtual std::string fullPathForFilename(const std::string& filename);

    // A property list {metadata: {version: 1}, filenames: {requested: replacement}}.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);

    // The folder of relativeFile followed by the (looked-up) name; no
    // existence test.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    // Relative entries are taken below the default resource root, which is
    // appended when no entry names it.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setMissingFileNotify(bool notify);
    virtual bool isMissingFileNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    // Same as writeValueMapToFile.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    // Write the bytes in binary mode, replacing the file; false when the file
    // cannot be opened or not every byte reached the disk.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    // The path in the form the C library's fopen accepts.
    virtual std::string getFopenPath(const std::string& path) const;

    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename);
    // From the last '.' of the whole path, lower-cased; empty without a '.'.
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath);
    // Creates the folder and its missing parents; true when the folder
    // exists afterwards.
    virtual bool createDirectory(const std::string& dirPath);
    // Removes the folder with its content.
    virtual bool removeDirectory(const std::string& dirPath);
    // Removes the folder's content and keeps the folder (and so a lock or
    // a descriptor held on it).
    virtual bool emptyDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // Replaces an existing file of the new name.
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    // Renames a file, folder, link or fifo only when nothing has the new
    // name: false, and nothing changed, when something has.
    virtual bool renameFileIfFree(const std::string& oldfullpath, const std::string& newfullpath);
    // Replaces the file so that a crash or a power loss leaves either its
    // old bytes or all the new ones: they are written under the name
    // followed by ".tmp" (a link there is replaced, never followed), flushed,
    // renamed over the file, and the folder flushed.
    virtual bool writeStringToFileDurably(const std::string& dataStr, const std::string& fullPath);
    // Flushes a folder's entries, so that the renames and removals made in
    // it survive a power loss.
    virtual bool syncDirectory(const std::string& dirPath);
    // Flushes everything written on the file system that holds the path:
    // one call for many files, where flushing each would cost a disk wait.
    virtual bool syncFileSystem(const std::string& path);
    // The size of the file at exactly this path (no search); 0 when it is
    // missing or not a file.
    virtual long getFileSize(const std::string& filepath);

    // Names used by the game for the fopen path and the missing-file notice.
    std::string getSuitableFOpen(const std::string& path) const { return getFopenPath(path); }
    void setPopupNotify(bool notify) { setMissingFileNotify(notify); }
    bool isPopupNotify() const { return isMissingFileNotify(); }

    // The caller supplies the trailing '/'. Neither purges the cache nor
    // changes the search paths.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // True when path, taken below base when relative, lies in base or below
    // it once "." and ".." are resolved (no link is followed), and holds no
    // control character. For paths from outside: archive entries, accounts.
    static bool isPathInside(const std::string& base, const std::string& path);

protected:
    FileUtils();

    virtual bool init();
    // The replacement the lookup dictionary gives for the name, or the name.
    virtual std::string lookupFilename(const std::string& filename) const;
    virtual bool isFileExistAtPath(const std::string& path) const = 0;
    virtual bool isDirectoryExistAtPath(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    // The whole file at a full path in a malloc'ed buffer that is never null
    // on success; text mode puts a 0 after the bytes read. Whole-file reads
    // go through it, so a platform only supplies its reader.
    virtual bool readWholeFile(const std::string& fullPath, bool text, unsigned char** bytes, ssize_t* size);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;

private:
    // Search under a shared lock, insert under the exclusive one; a purge in
    // between bumps the generation so a stale answer is not cached.
    void cachePath(const std::string& name, const std::string& fullPath, uint64_t generation);
    void purgeCacheLocked();

    mutable std::shared_mutex _lookupMutex;
    uint64_t _cacheGeneration = 0;
};

} // namespace engine
