#include "engine/platform/FolderLock.h"

#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

// A holder removes the folder between our open and our lock at most a few
// times in a row; more means something else keeps replacing it.
constexpr int kTries = 5;

} // namespace

FolderLock::FolderLock(std::string folder)
    : _folder(std::move(folder))
{
}

FolderLock::~FolderLock()
{
    unlock();
}

FolderLock::Result FolderLock::tryLock()
{
    if (_fd >= 0)
        return Result::Taken;
    _error.clear();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (!FileUtils::getInstance()->createDirectory(_folder)) {
            _error = "cannot make the folder";
            continue;
        }
        // flock, not fcntl: its lock belongs to this open of the folder, so
        // that two locks of one process exclude each other and closing
        // another descriptor of the folder (a flush) does not drop it.
        const int fd = open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            _error = std::strerror(errno);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK)
                return Result::Busy;
            _error = std::strerror(error);
            return Result::Failed;
        }
        // The holder before us may have removed the folder once we had it
        // open: what we locked must be what the path names now.
        struct stat locked {};
        struct stat named {};
        if (fstat(fd, &locked) == 0 && stat(_folder.c_str(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            _fd = fd;
            return Result::Taken;
        }
        close(fd);
        _error = "the folder was replaced while it was locked";
    }
    return Result::Failed;
}

void FolderLock::unlock()
{
    if (_fd < 0)
        return;
    // Closing the only descriptor of this open drops the lock.
    close(_fd);
    _fd = -1;
}

} // namespace engine
