#include "engine/platform/FileUtilsPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string toForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every missing folder along the path; true when the whole path is a
// folder at the end (a file in the way makes it false).
bool makeDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    if (isDirectory(path))
        return true;
    size_t pos = 0;
    while (pos < path.size()) {
        const size_t slash = path.find('/', pos);
        const size_t end = slash == std::string::npos ? path.size() : slash + 1;
        const std::string prefix = path.substr(0, end);
        pos = end;
        if (prefix == "/" || isDirectory(prefix))
            continue;
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return isDirectory(path);
}

// Opens the path (the working folder when empty) read-only and flushes
// through the descriptor; false when either fails.
bool flushOpened(const std::string& path, int flags, int (*flush)(int))
{
    const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool flushed = flush(fd) == 0;
    close(fd);
    return flushed;
}

// The folder's path without trailing slashes ("/" stays).
std::string trimmedFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Empties the folder `name` below parentFd. Each level is opened without
// following a link, and links are unlinked as entries, so nothing outside
// the tree is touched.
bool removeTreeContents(int parentFd, const char* name)
{
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = removeTreeContents(dirfd(dir), entry->d_name)
                 && unlinkat(dirfd(dir), entry->d_name, AT_REMOVEDIR) == 0;
        } else {
            ok = unlinkat(dirfd(dir), entry->d_name, 0) == 0;
        }
    }
    closedir(dir);
    return ok;
}

// Reads the whole file: the bytes actually read count, an error fails. Text
// mode adds a terminating 0 after them. *outBytes is never null on success.
bool readWithSystemCalls(const std::string& path, bool text, unsigned char** outBytes, ssize_t* outSize)
{
    *outBytes = nullptr;
    *outSize = 0;
    if (path.empty())
        return false;
    // Not blocking: a fifo would wait for a writer before it could be
    // refused. Only a regular file has a size to read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + 1));
    if (!buffer) {
        close(fd);
        return false;
    }
    size_t total = 0;
    while (total < size) {
        const ssize_t got = read(fd, buffer + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::free(buffer);
            close(fd);
            return false;
        }
        if (got == 0)
            break; // the file shrank meanwhile
        total += static_cast<size_t>(got);
    }
    close(fd);
    if (text)
        buffer[total] = 0;
    *outBytes = buffer;
    *outSize = static_cast<ssize_t>(total);
    return true;
}

// XDG data folder without a trailing '/'; empty when neither it nor a home
// folder is known. A relative XDG_DATA_HOME is ignored, as XDG asks.
std::string dataHome()
{
    std::string folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string processResourceRoot()
{
    static const std::string root = [] {
        char buffer[4096] = {};
        if (!getcwd(buffer, sizeof buffer - 1))
            return std::string("./");
        std::string path = toForwardSlashes(buffer);
        if (path.empty() || path.back() != '/')
            path += '/';
        return path;
    }();
    return root;
}

} // namespace

FileUtilsPosix::FileUtilsPosix() = default;

bool FileUtilsPosix::init()
{
    setDefaultResourceRootPath(processResourceRoot());
    return FileUtils::init();
}

bool FileUtilsPosix::readWholeFile(const std::string& fullPath, bool text, unsigned char** bytes, ssize_t* size)
{
    return readWithSystemCalls(fullPath, text, bytes, size);
}

unsigned char* FileUtilsPosix::getFileData(const std::string& filename, const char*, ssize_t* size)
{
    *size = 0;
    unsigned char* bytes = nullptr;
    if (filename.empty() || !readWithSystemCalls(fullPathForFilename(filename), false, &bytes, size))
        return nullptr;
    return bytes;
}

std::string FileUtilsPosix::getExecutablePath() const
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string FileUtilsPosix::getWritablePath() const
{
    if (!_writablePath.empty())
        return _writablePath;

    const std::string program = getExecutablePath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return getDefaultResourceRootPath();

    // Only the file name loses its extension: a '.' in a folder above (a
    // user called j.doe) must not cut the path.
    std::string name = program.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);

    const std::string home = dataHome();
    if (!home.empty() && !name.empty()) {
        std::string folder = home + "/" + name + "/";
        if (makeDirectories(folder))
            return folder;
    }
    return program.substr(0, slash + 1);
}

bool FileUtilsPosix::createDirectory(const std::string& dirPath)
{
    return makeDirectories(dirPath);
}

bool FileUtilsPosix::removeDirectory(const std::string& dirPath)
{
    const std::string path = trimmedFolder(dirPath);
    return emptyDirectory(path) && rmdir(path.c_str()) == 0;
}

bool FileUtilsPosix::emptyDirectory(const std::string& dirPath)
{
    const std::string path = trimmedFolder(dirPath);
    if (path.empty() || path == "/")
        return false;
    // A link in place of the folder is not the folder: leave both alone.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return removeTreeContents(AT_FDCWD, path.c_str());
}

bool FileUtilsPosix::removeFile(const std::string& filepath)
{
    return !filepath.empty() && unlink(filepath.c_str()) == 0;
}

bool FileUtilsPosix::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    if (oldfullpath.empty() || newfullpath.empty())
        return false;
    return rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

bool FileUtilsPosix::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return renameFile(folder + oldname, folder + name);
}

bool FileUtilsPosix::renameFileIfFree(const std::string& oldfullpath, const std::string& newfullpath)
{
    if (oldfullpath.empty() || newfullpath.empty())
        return false;
    if (renameat2(AT_FDCWD, oldfullpath.c_str(), AT_FDCWD, newfullpath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (lstat(newfullpath.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    return rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

bool FileUtilsPosix::writeStringToFileDurably(const std::string& dataStr, const std::string& fullPath)
{
    const size_t slash = fullPath.find_last_of('/');
    if (fullPath.empty() || fullPath.back() == '/')
        return false;
    const std::string temporary = fullPath + ".tmp";
    // Exclusive and not through a link: the temporary name is ours alone.
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return false;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t written = 0; ok && written < dataStr.size();) {
        const ssize_t n = write(fd, dataStr.data() + written, dataStr.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), fullPath.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return syncDirectory(slash == std::string::npos ? "." : fullPath.substr(0, slash + 1));
}

bool FileUtilsPosix::syncDirectory(const std::string& dirPath)
{
    return flushOpened(dirPath, O_DIRECTORY, fsync);
}

bool FileUtilsPosix::syncFileSystem(const std::string& path)
{
    return flushOpened(path, 0, syncfs);
}

long FileUtilsPosix::getFileSize(const std::string& filepath)
{
    struct stat st {};
    if (filepath.empty() || stat(filepath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<long>(st.st_size);
}

bool FileUtilsPosix::isFileExistAtPath(const std::string& path) const
{
    if (path.empty())
        return false;
    // Called with the lookup lock held, so the root is read directly.
    const std::string full = isAbsolutePath(path) ? path : _defaultResRootPath + path;
    struct stat st {};
    return stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileUtilsPosix::isDirectoryExistAtPath(const std::string& dirPath) const
{
    return isDirectory(dirPath);
}

std::string FileUtilsPosix::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                               const std::string& searchPath) const
{
    // Names in data files written on Windows may use '\'.
    return FileUtils::getPathForFilename(toForwardSlashes(filename), toForwardSlashes(resolutionDirectory),
                                         toForwardSlashes(searchPath));
}

std::string FileUtilsPosix::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const
{
    return FileUtils::getFullPathForDirectoryAndFilename(toForwardSlashes(directory), toForwardSlashes(filename));
}

} // namespace engine
