/*
 * Opens a file under the working folder one path piece at a time. Each folder is opened relative
 * to the one before, and a link in its place is refused. The object then keeps the last folder's
 * descriptor and the file's device and inode. remove later unlinks the name inside that kept
 * folder, but only after checking that the entry is still the same regular file. open and the
 * destructor release any earlier state first.
 */
#include "engine/platform/WorkingFolderFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace engine {

namespace {

std::vector<std::string> workingFolderPathParts(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on every slash and keeps empty pieces, so the result always holds at least one piece:
    // "a//b/" gives "a", "", "b", "", and the last empty piece is then refused as a name.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

WorkingFolderFile::~WorkingFolderFile()
{
    close();
    if (_folder >= 0)
        ::close(_folder);
}

bool WorkingFolderFile::open(const std::string& relativePath)
{
    close();
    if (_folder >= 0)
        ::close(_folder);
    // Everything is cleared before any check, so a failed open leaves nothing open and a later
    // remove returns false.
    _folder = -1;
    _name.clear();
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts = workingFolderPathParts(relativePath);
    const std::string name = parts.back();
    parts.pop_back();
    if (name.empty() || name == "." || name == "..")
        return false;

    int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : parts) {
        // Checked at the top of each pass, so a failed first open or a failed step down ends the
        // walk; a failure on the last folder is caught after the loop.
        if (folder < 0 || part == "..") {
            if (folder >= 0)
                ::close(folder);
            return false;
        }
        if (part.empty() || part == ".")
            continue;
        const int next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return false;
    // Not blocking: a fifo would otherwise wait for a writer before it can
    // be refused.
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        ::close(folder);
        return false;
    }
    _stream = fdopen(fd, "rb");
    if (!_stream) {
        ::close(fd);
        ::close(folder);
        return false;
    }
    _folder = folder;
    _name = name;
    _device = st.st_dev;
    _inode = st.st_ino;
    return true;
}

void WorkingFolderFile::close()
{
    if (_stream)
        std::fclose(_stream);
    _stream = nullptr;
}

bool WorkingFolderFile::remove()
{
    close();
    if (_folder < 0 || _name.empty())
        return false;
    struct stat st {};
    // Compares the name's current entry without following a link, so a link or another file now
    // under that name is left in place.
    if (fstatat(_folder, _name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || st.st_dev != _device || st.st_ino != _inode)
        return false;
    return unlinkat(_folder, _name.c_str(), 0) == 0;
}

} // namespace engine
