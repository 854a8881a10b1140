#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

namespace engine {

// A regular file of the current working folder or below it, named by a
// relative path, reached without following a symbolic link on the way: each
// folder is opened as it is, and a link, a folder, a fifo or a device at
// the end is refused. The folder that holds the file stays open, so that
// removing it removes the entry that was opened and nothing else.
class WorkingFolderFile {
public:
    WorkingFolderFile() = default;
    ~WorkingFolderFile();

    WorkingFolderFile(const WorkingFolderFile&) = delete;
    WorkingFolderFile& operator=(const WorkingFolderFile&) = delete;

    // False for an empty or absolute path, a ".." in it, a missing entry, a
    // link anywhere on the way, or an end that is no regular file.
    bool open(const std::string& relativePath);
    // The opened file for reading as bytes, or null; it stays the object's.
    std::FILE* stream() const { return _stream; }
    void close();
    // Removes the opened file's entry (closing the file first). False when
    // the entry is no longer that file, a folder among them.
    bool remove();

private:
    std::FILE* _stream = nullptr;
    int _folder = -1;
    std::string _name;
    dev_t _device = 0;
    ino_t _inode = 0;
};

} // namespace engine
