#pragma once

#include "engine/platform/FileUtils.h"

namespace engine {

// The file utilities on the POSIX file API. Paths are UTF-8 end to end, so
// the base's fopen path (the path itself) and its test for a leading '/'
// hold here.
class FileUtilsPosix : public FileUtils {
public:
    unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size) override;

    // $XDG_DATA_HOME (else ~/.local/share) followed by the program's file
    // name without its extension and a '/'; created when missing. The
    // program's own folder when that cannot be had.
    std::string getWritablePath() const override;

    bool createDirectory(const std::string& dirPath) override;
    // Links inside the tree are removed, never followed.
    bool removeDirectory(const std::string& dirPath) override;
    bool emptyDirectory(const std::string& dirPath) override;
    bool removeFile(const std::string& filepath) override;
    // One rename(2): an existing target is replaced atomically.
    bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) override;
    bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) override;
    // renameat2 without replacing; where the file system cannot do that,
    // a look for the name before rename(2).
    bool renameFileIfFree(const std::string& oldfullpath, const std::string& newfullpath) override;
    bool writeStringToFileDurably(const std::string& dataStr, const std::string& fullPath) override;
    bool syncDirectory(const std::string& dirPath) override;
    // syncfs(2).
    bool syncFileSystem(const std::string& path) override;
    long getFileSize(const std::string& filepath) override;

protected:
    friend class FileUtils;
    FileUtilsPosix();

    bool init() override;
    bool isFileExistAtPath(const std::string& path) const override;
    bool isDirectoryExistAtPath(const std::string& dirPath) const override;
    std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                   const std::string& searchPath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    bool readWholeFile(const std::string& fullPath, bool text, unsigned char** bytes, ssize_t* size) override;

    // The running program's file (/proc/self/exe); empty when unknown.
    virtual std::string getExecutablePath() const;
};

} // namespace engine
