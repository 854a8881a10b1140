#pragma once

#include <string>

namespace engine {

// An exclusive lock on a folder, for work on it that must not meet other
// work of the same kind: between processes, and between two locks of one
// process alike (each lock opens the folder on its own). The system drops
// it when the process ends, however it ends, and no program the process
// starts inherits it.
//
// The lock is on the folder the path names when it is taken: a holder that
// removes the folder removes it as its last step, and a lock taken on a
// folder removed meanwhile is taken again on the one the path names now.
class FolderLock {
public:
    enum class Result {
        Taken,
        // Another lock holds the folder.
        Busy,
        // The folder could not be made or opened; error() says why.
        Failed,
    };

    explicit FolderLock(std::string folder);
    ~FolderLock();

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Makes the folder (with its parents) when it is missing and takes the
    // lock without waiting. Taken when this lock holds it already.
    Result tryLock();
    void unlock();
    bool isLocked() const { return _fd >= 0; }
    const std::string& folder() const { return _folder; }
    const std::string& error() const { return _error; }

private:
    std::string _folder;
    std::string _error;
    int _fd = -1;
};

} // namespace engine
