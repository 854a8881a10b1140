/*
 * Tests the shared file utility instance against a fresh temporary root: name lookup through
 * search paths and resolution folders and its cache, the filename lookup dictionary, whole-file
 * and zip-entry reads, writes, folder and rename operations, the writable path and isPathInside.
 * SetUp points the instance's default root at the test's TempDir and clears the search paths, so
 * each test starts with only the root searched. The instance is shared, so other state, such as
 * resolution order or the lookup dictionary, is set by the tests that use it. Zip helpers build
 * archives with minizip and then rewrite their size fields, giving archives whose headers disagree
 * with their contents. ProgramAt fixes the executable path so the writable path can be derived
 * from any chosen program name.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileUtilsPosix.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace engine;
using engine::testing::AllocationWatch;
using engine::testing::readFile;
using engine::testing::ScopedEnvironment;
using engine::testing::TempDir;

namespace {

// Uses lstat, which does not follow links, so a dangling link or a link to a folder still counts
// as present; the link tests rely on this.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The file utilities below a temporary root, as the game sets them up.
class FileUtilsTest : public ::testing::Test {
protected:
    // Runs before every test; an empty search list leaves the root as the only search path, as
    // SetSearchPathsPutsRelativeEntriesBelowTheRoot shows.
    void SetUp() override
    {
        files = FileUtils::getInstance();
        // An ASSERT failing in SetUp skips the test body, so no test runs with a null instance.
        ASSERT_NE(files, nullptr);
        files->setDefaultResourceRootPath(root.path());
        files->setSearchPaths({});
    }

    // A new folder for each test. Its path ends in a slash, which concatenations such as
    // root.path() + "shared.txt" depend on.
    TempDir root;
    // Not owned by the fixture; it points at the shared instance.
    FileUtils* files = nullptr;
};

// One archive entry for writeZip; deflate chooses between compressed and stored.
struct ZipEntry {
    std::string name;
    std::string contents;
    bool deflate;
};

// Creates a new archive and adds the entries in order. ASSERT inside a void helper returns only
// from the helper, so a failure here stops the helper and the calling test goes on.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info {};
        // Method 0 with level 0 stores the bytes as they are; otherwise they are deflated at the
        // best compression level.
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      entry.deflate ? Z_DEFLATED : 0, entry.deflate ? Z_BEST_COMPRESSION : 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory; an archive left without it cannot be read by name.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Overwrites the uncompressed (or, with compressed set, the compressed)
// size that the local and central headers of every entry announce.
void patchAnnouncedSize(const std::string& path, uint32_t size, bool compressed = false)
{
    std::string bytes = readFile(path);
    // For every match of the 4-byte signature, copies the 4 bytes of size to the given offset
    // after it.
    auto patch = [&](const char* signature, size_t offset) {
        for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 4, 4))
            std::memcpy(&bytes[at + offset], &size, 4);
    };
    // Local file header: the compressed size sits 18 bytes after the signature and the
    // uncompressed size 22 bytes after it.
    patch("PK\x03\x04", compressed ? 18 : 22);
    // Central directory header: the same two fields sit at 20 and 24.
    patch("PK\x01\x02", compressed ? 20 : 24);
    // Rewrites the whole archive in binary mode with the patched bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A separate POSIX instance, not the shared one, whose program path the test chooses, so
// getWritablePath can be driven from names such as "/opt/game/client".
class ProgramAt : public FileUtilsPosix {
public:
    explicit ProgramAt(std::string program)
        : _program(std::move(program))
    {
    }

protected:
    std::string getExecutablePath() const override { return _program; }

private:
    std::string _program;
};

} // namespace

// Destroys the shared instance and checks that a new one uses the working directory with a
// trailing slash as both root and only search path, with a single empty resolution folder.
TEST_F(FileUtilsTest, StartsWithTheWorkingFolderAsOnlySearchPath)
{
    FileUtils::destroyInstance();
    // The fixture's files pointer is not used after the destroy; only this new instance is.
    FileUtils* fresh = FileUtils::getInstance();
    const std::string cwd = std::filesystem::current_path().string() + "/";
    EXPECT_EQ(fresh->getDefaultResourceRootPath(), cwd);
    EXPECT_EQ(fresh->getSearchPaths(), std::vector<std::string>{cwd});
    EXPECT_EQ(fresh->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, EarlierSearchPathWinsAndTheAnswerIsCachedUntilPurged)
{
    root.write("platforms/win32/shared.txt", "win32");
    root.write("shared.txt", "root");
    files->setSearchPaths({"platforms/user", "platforms/win32"});
    // Relative entries are placed below the root with a trailing slash, and the root itself is
    // appended last.
    ASSERT_EQ(files->getSearchPaths(), (std::vector<std::string>{root.path() + "platforms/user/",
                                                                 root.path() + "platforms/win32/", root.path()}));

    const std::string win32 = root.path() + "platforms/win32/shared.txt";
    // platforms/user does not exist, so the first hit is in platforms/win32, before the copy at
    // the root.
    EXPECT_EQ(files->fullPathForFilename("shared.txt"), win32);
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "win32");

    std::filesystem::remove(win32);
    // The removed file's path still comes back because the cached answer is used without checking
    // the disk again.
    EXPECT_EQ(files->fullPathForFilename("shared.txt"), win32);

    // After purging, the lookup runs again and falls through to the root's copy.
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("shared.txt"), root.path() + "shared.txt");
}

// Case table. Absolute entries are kept and given a slash, and the root is added once at the end
// even when it is listed, so {"x", r} gives {r + "x/", r}.
TEST_F(FileUtilsTest, SetSearchPathsPutsRelativeEntriesBelowTheRoot)
{
    const std::string r = root.path();
    const struct {
        std::vector<std::string> entries;
        std::vector<std::string> expected;
    } cases[] = {
        {{"data"}, {r + "data/", r}},
        {{}, {r}},
        {{"/abs/dir", "b/"}, {"/abs/dir/", r + "b/", r}},
        {{"x", r}, {r + "x/", r}},
    };
    for (const auto& c : cases) {
        files->setSearchPaths(c.entries);
        // Streaming the entry count tells the cases apart in a failure message.
        EXPECT_EQ(files->getSearchPaths(), c.expected) << c.entries.size();
    }
}

// Resolution folders are tried inside each search path before the next path is tried.
TEST_F(FileUtilsTest, ResolutionFoldersAreTriedWithinEachSearchPath)
{
    files->setSearchResolutionsOrder({"hd"});
    // "hd" gets a slash, and an empty folder is appended last so the plain location is tried too.
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    // With true, "sd" goes to the front, ahead of "hd".
    files->addSearchResolutionsOrder("sd", true);
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"sd/", "hd/", ""}));

    root.write("first/img/a.png", "plain in first");
    root.write("second/img/hd/a.png", "hd in second");
    root.write("second/img/hd/b.png", "hd in second");
    root.write("second/img/b.png", "plain in second");
    files->setSearchPaths({"first", "second"});
    // For a.png, "first" is tried with sd/, hd/ and "" in turn; the plain file there wins before
    // "second" is tried.
    EXPECT_EQ(files->fullPathForFilename("img/a.png"), root.path() + "first/img/a.png");
    // For b.png, "first" has nothing; in "second", hd/ comes before the plain folder. The
    // resolution folder goes between the name's own folder and its file name: second/img/hd/b.png.
    EXPECT_EQ(files->fullPathForFilename("img/b.png"), root.path() + "second/img/hd/b.png");
    // Names written on Windows find the same file.
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("img\\b.png"), root.path() + "second/img/hd/b.png");
}

TEST_F(FileUtilsTest, EmptyAbsoluteAndMissingNames)
{
    // An empty name gives an empty path. An absolute name comes back as it is even when missing,
    // while a missing relative name gives "".
    EXPECT_EQ(files->fullPathForFilename(""), "");
    EXPECT_FALSE(files->isFileExist(""));
    EXPECT_EQ(files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_EQ(files->fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(files->isFileExist("missing.png"));
    EXPECT_FALSE(files->isFileExist("/no/such/file.png"));

    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"/x.png", true}, {"//server/x.png", true}, {"x.png", false}, {"C:/x.png", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(files->isAbsolutePath(c.path), c.absolute) << c.path;
}

// The version 1 dictionary maps asked.png to real.png.
TEST_F(FileUtilsTest, LookupDictionaryVersion1MapsAndCachesUnderTheRequestedName)
{
    root.write("real.png", "x");
    root.write("lookup.plist", "<plist><dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                               "<key>filenames</key><dict><key>asked.png</key><string>real.png</string></dict>"
                               "</dict></plist>");
    files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(files->fullPathForFilename("asked.png"), root.path() + "real.png");

    std::filesystem::remove(root.path() + "real.png");
    // The answer is cached under the asked name, so it still comes back after real.png is deleted.
    EXPECT_EQ(files->fullPathForFilename("asked.png"), root.path() + "real.png");
    // real.png itself was never cached, so it is looked up on disk, where it is now missing.
    EXPECT_EQ(files->fullPathForFilename("real.png"), "");
    // The name is mapped through the dictionary and placed in the relative file's folder "fonts/";
    // no file needs to exist.
    EXPECT_EQ(files->fullPathFromRelativeFile("asked.png", "fonts/a.fnt"), "fonts/real.png");
    // An unmapped name beside a file with no folder comes back unchanged.
    EXPECT_EQ(files->fullPathFromRelativeFile("other.png", "a.fnt"), "other.png");
}

// Cases: version 2, no metadata, metadata as a string, filenames as an array, and no filenames at
// all.
TEST_F(FileUtilsTest, LookupDictionaryOfAnotherShapeIsIgnored)
{
    root.write("real.png", "x");
    const char* cases[] = {
        "<dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
        "<key>filenames</key><dict><key>asked.png</key><string>real.png</string></dict></dict>",
        "<dict><key>filenames</key><dict><key>asked.png</key><string>real.png</string></dict></dict>",
        "<dict><key>metadata</key><string>1</string>"
        "<key>filenames</key><dict><key>asked.png</key><string>real.png</string></dict></dict>",
        "<dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
        "<key>filenames</key><array><string>real.png</string></array></dict>",
        "<dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict></dict>",
    };
    for (const char* text : cases) {
        // Empties the dictionary before each case, so a case can only pass on what it loads
        // itself.
        files->setFilenameLookupDictionary({});
        root.write("lookup.plist", text);
        files->loadFilenameLookupDictionaryFromFile("lookup.plist");
        // asked.png does not exist on disk, so only an applied mapping could give a non-empty
        // path.
        EXPECT_EQ(files->fullPathForFilename("asked.png"), "") << text;
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextAndBytes)
{
    root.write("zero.bin", std::string("ab\0cd", 5));
    // Text reading stops at the NUL byte, giving "ab".
    EXPECT_EQ(files->getStringFromFile("zero.bin"), "ab");
    Data data = files->getDataFromFile("zero.bin");
    // Data keeps all 5 bytes, including the NUL.
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(std::memcmp(data.getBytes(), "ab\0cd", 5), 0);

    ssize_t size = -1;
    // The buffer is released with std::free by the caller, and its length is written to size.
    unsigned char* bytes = files->getFileData("zero.bin", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5);
    std::free(bytes);

    root.write("empty.bin", "");
    EXPECT_EQ(files->getDataFromFile("empty.bin").getSize(), 0);
    bytes = files->getFileData("empty.bin", "rb", &size);
    // An empty file gives a buffer rather than null, which tells it apart from a missing file.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);

    std::filesystem::create_directories(root.path() + "folder");
    // Only a regular file is read: not a fifo (here with a writer, so that
    // a reader that opened it would not wait for ever) nor a device.
    ASSERT_EQ(mkfifo((root.path() + "fifo").c_str(), 0600), 0);
    // Opening the fifo read-write and non-blocking gives it both ends at once, so the open does
    // not wait and the written bytes stay queued.
    const int writer = open((root.path() + "fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "abc", 3), 3);
    // A reader following this link to /dev/zero would never reach the end of the file.
    std::filesystem::create_symlink("/dev/zero", root.path() + "device");
    // Missing, empty-named, folder, fifo and device names each give empty text, null data and size
    // 0 from all three readers.
    for (const char* name : {"missing.bin", "", "folder", "fifo", "device"}) {
        EXPECT_EQ(files->getStringFromFile(name), "") << name;
        EXPECT_EQ(files->getDataFromFile(name).getBytes(), nullptr) << name;
        EXPECT_EQ(files->getFileData(name, "rb", &size), nullptr) << name;
        EXPECT_EQ(size, 0);
    }
    char left[4] = {};
    // All 3 bytes are still queued, so none of the readers drained the fifo.
    EXPECT_EQ(read(writer, left, sizeof left), 3);
    close(writer);
}

TEST_F(FileUtilsTest, ReadsOneZipEntryByItsExactName)
{
    const std::string zip = root.path() + "pack.zip";
    // A 70000-byte deflated entry must come back whole.
    const std::string big(70000, 'z');
    // Two names that differ only in case, one deflated and one stored, plus a stored empty entry.
    writeZip(zip, {{"Data/Readme.txt", "upper", true}, {"data/readme.txt", "lower", false}, {"big.bin", big, true},
                   {"empty", "", false}});

    const struct {
        const char* entry;
        const char* expected; // null: no entry
    } cases[] = {{"Data/Readme.txt", "upper"}, {"data/readme.txt", "lower"}, {"DATA/README.TXT", nullptr},
                 {"missing", nullptr}, {"empty", ""}};
    for (const auto& c : cases) {
        ssize_t size = -1;
        unsigned char* bytes = files->getFileDataFromZip(zip, c.entry, &size);
        if (!c.expected) {
            EXPECT_EQ(bytes, nullptr) << c.entry;
            EXPECT_EQ(size, 0) << c.entry;
            continue;
        }
        ASSERT_NE(bytes, nullptr) << c.entry;
        // The string is built from size because the buffer carries its length only through size.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), c.expected);
        std::free(bytes);
    }

    ssize_t size = 0;
    unsigned char* bytes = files->getFileDataFromZip(zip, "big.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), big);
    std::free(bytes);

    // Both an empty archive path and a missing archive give null.
    EXPECT_EQ(files->getFileDataFromZip("", "x", &size), nullptr);
    EXPECT_EQ(files->getFileDataFromZip(root.path() + "none.zip", "x", &size), nullptr);
}

// The 19 bytes of "hello, hello, hello" are announced as 3, too small, or as 0x7fffffff, too
// large, both deflated and stored.
TEST_F(FileUtilsTest, ZipEntryWhoseSizeDoesNotMatchIsRefused)
{
    const struct {
        uint32_t announced;
        bool deflate;
    } cases[] = {{3, true}, {3, false}, {0x7fffffffu, true}, {0x7fffffffu, false}};
    for (const auto& c : cases) {
        const std::string zip = root.path() + "bad.zip";
        writeZip(zip, {{"a.txt", "hello, hello, hello", c.deflate}});
        patchAnnouncedSize(zip, c.announced);
        ssize_t size = -1;
        // Every mismatch gives null and size 0.
        EXPECT_EQ(files->getFileDataFromZip(zip, "a.txt", &size), nullptr) << c.announced << " " << c.deflate;
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileUtilsTest, ZipEntrySizesBeyondWhatTheArchiveHoldsAreRefusedUnallocated)
{
    const struct {
        const char* what;
        uint32_t size;
        bool compressed;
        bool deflate;
    } cases[] = {
        {"200 MiB from a few deflated bytes", 200u << 20, false, true},
        {"200 MiB stored in a few bytes", 200u << 20, false, false},
        {"more stored than the archive holds", 100000, true, false},
    };
    // The first two cases patch the uncompressed size to 200 << 20 = 209715200 bytes; the third
    // patches the compressed size to 100000, far more than the archive file holds.
    for (const auto& c : cases) {
        const std::string zip = root.path() + "claims.zip";
        writeZip(zip, {{"a.txt", "hello, hello, hello", c.deflate}});
        patchAnnouncedSize(zip, c.size, c.compressed);
        // Allocations from here on are watched; refusing the entry must stay within the watch's
        // small-input limit instead of requesting a buffer of the announced size.
        AllocationWatch watch;
        ssize_t size = -1;
        EXPECT_EQ(files->getFileDataFromZip(zip, "a.txt", &size), nullptr) << c.what;
        EXPECT_EQ(size, 0) << c.what;
        EXPECT_TRUE(watch.withinSmallInputLimit()) << c.what << ": asked for " << watch.largest() << " bytes";
    }

    // Near deflate's largest ratio is still an entry.
    const std::string zip = root.path() + "zeros.zip";
    // At deflate's limit of about 1032 to 1, these 4194304 zero bytes shrink to roughly 4 KiB. A
    // size check based on ratio must still accept them.
    const std::string zeros(4u << 20, '\0');
    writeZip(zip, {{"zeros", zeros, true}});
    ssize_t size = 0;
    unsigned char* bytes = files->getFileDataFromZip(zip, "zeros", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, static_cast<ssize_t>(zeros.size()));
    std::free(bytes);
}

TEST_F(FileUtilsTest, WritesReplaceTheFile)
{
    const std::string path = root.path() + "out.bin";
    // The longer first text must not survive the shorter second write.
    EXPECT_TRUE(files->writeStringToFile("first, longer text", path));
    // The write is measured by byte count, so the embedded NUL and the byte after it are kept.
    EXPECT_TRUE(files->writeStringToFile(std::string("a\0b", 3), path));
    EXPECT_EQ(readFile(path), std::string("a\0b", 3));

    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("xyz"), 3);
    EXPECT_TRUE(files->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), "xyz");
    // Writing empty Data leaves an empty file.
    EXPECT_TRUE(files->writeDataToFile(Data(), path));
    EXPECT_EQ(readFile(path), "");
}

TEST_F(FileUtilsTest, WriteThatCannotReachTheDiskFails)
{
    // A regular file as parent folder stops a write even for root.
    root.write("plain", "x");
    // The parent is a regular file, so the path cannot be reached whatever the permissions.
    EXPECT_FALSE(files->writeStringToFile("data", root.path() + "plain/out.txt"));
    // An empty path fails.
    EXPECT_FALSE(files->writeStringToFile("data", ""));
    // /dev/full accepts the open and the buffered write; the bytes fail at close.
    if (exists("/dev/full")) {
        EXPECT_FALSE(files->writeStringToFile("data", "/dev/full"));
        Data data;
        data.copy(reinterpret_cast<const unsigned char*>("xyz"), 3);
        EXPECT_FALSE(files->writeDataToFile(data, "/dev/full"));
        // Writing a value map also reports the failed close.
        EXPECT_FALSE(files->writeValueMapToFile(ValueMap{{"a", Value(1)}}, "/dev/full"));
    }
}

TEST_F(FileUtilsTest, WriteIntoReadOnlyFolderFails)
{
    // Root is not stopped by mode bits, so the check would not hold there.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const std::string folder = root.path() + "locked/";
    std::filesystem::create_directories(folder);
    // Mode 0555 removes write permission from the folder.
    chmod(folder.c_str(), 0555);
    EXPECT_FALSE(files->writeStringToFile("data", folder + "out.txt"));
    // The failed write leaves no file behind.
    EXPECT_FALSE(exists(folder + "out.txt"));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryMissingFolder)
{
    const std::string base = root.path();
    // Every missing level from a to c is created in one call.
    EXPECT_TRUE(files->createDirectory(base + "a/b/c"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a/b"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a/b/c"));
    // An existing folder, with a trailing slash, counts as success.
    EXPECT_TRUE(files->createDirectory(base + "a/b/c/"));
    // A doubled slash is tolerated, and d is made beside c.
    EXPECT_TRUE(files->createDirectory(base + "a//b/d/"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a/b/d"));

    // A file in the way: the folder does not exist afterwards.
    root.write("file", "x");
    EXPECT_FALSE(files->createDirectory(base + "file"));
    EXPECT_FALSE(files->createDirectory(base + "file/"));
    // The parent is a file, so the sub-folder cannot be made either.
    EXPECT_FALSE(files->createDirectory(base + "file/sub"));
    // The file in the way is left untouched.
    EXPECT_EQ(readFile(base + "file"), "x");
    EXPECT_FALSE(files->createDirectory(""));
}

TEST_F(FileUtilsTest, IsDirectoryExistSearchesRelativeFoldersAndCachesThem)
{
    std::filesystem::create_directories(root.path() + "pack/ui");
    files->setSearchPaths({"pack"});
    // A relative folder name is searched for below the search path "pack".
    EXPECT_TRUE(files->isDirectoryExist("ui"));
    EXPECT_FALSE(files->isDirectoryExist("none"));
    // An absolute folder path is checked as given.
    EXPECT_TRUE(files->isDirectoryExist(root.path() + "pack"));
    // The cached folder is checked again each time.
    std::filesystem::remove(root.path() + "pack/ui");
    EXPECT_FALSE(files->isDirectoryExist("ui"));
}

TEST_F(FileUtilsTest, RemoveDirectoryDeletesTheTreeButNotWhatLinksPointAt)
{
    root.write("outside/keep.txt", "keep");
    root.write("tree/a.txt", "a");
    root.write("tree/sub/b.txt", "b");
    root.write("tree/sub/deeper/c.txt", "c");
    std::filesystem::create_directory_symlink(root.path() + "outside", root.path() + "tree/sub/link");
    std::filesystem::create_symlink(root.path() + "outside/keep.txt", root.path() + "tree/filelink");

    // The tree goes, links included, while the entries those links point to stay.
    EXPECT_TRUE(files->removeDirectory(root.path() + "tree/"));
    EXPECT_FALSE(exists(root.path() + "tree"));
    EXPECT_EQ(readFile(root.path() + "outside/keep.txt"), "keep");

    // A link in place of the folder is left alone, and so is its target.
    std::filesystem::create_directory_symlink(root.path() + "outside", root.path() + "alias");
    // The path names a link to a folder; the call refuses and leaves the link in place.
    EXPECT_FALSE(files->removeDirectory(root.path() + "alias/"));
    EXPECT_TRUE(exists(root.path() + "alias"));
    EXPECT_EQ(readFile(root.path() + "outside/keep.txt"), "keep");

    EXPECT_FALSE(files->removeDirectory(root.path() + "missing/"));
    // A missing path and a regular file both give false.
    EXPECT_FALSE(files->removeDirectory(root.path() + "outside/keep.txt"));
}

TEST_F(FileUtilsTest, RemoveAndRenameFiles)
{
    const std::string a = root.write("a.txt", "new");
    const std::string b = root.write("b.txt", "old");
    // renameFile replaces the existing b.
    EXPECT_TRUE(files->renameFile(a, b));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(readFile(b), "new");
    // The source is already gone, so the second rename fails and b stays as it was.
    EXPECT_FALSE(files->renameFile(a, b));
    EXPECT_EQ(readFile(b), "new");

    root.write("dir/c.txt", "c");
    // The three-argument form joins the folder, given here without a trailing slash, with each
    // name.
    EXPECT_TRUE(files->renameFile(root.path() + "dir", "c.txt", "d.txt"));
    EXPECT_EQ(readFile(root.path() + "dir/d.txt"), "c");

    EXPECT_TRUE(files->removeFile(b));
    EXPECT_FALSE(exists(b));
    // Removing a file that is already gone fails.
    EXPECT_FALSE(files->removeFile(b));

    // Only onto a free name: a taken one, even by a dangling link, is kept.
    const std::string kept = root.write("kept.txt", "kept");
    const std::string moving = root.write("moving.txt", "moving");
    std::filesystem::create_symlink(root.path() + "nowhere", root.path() + "dangling");
    // A regular file, a dangling link and a folder each count as taken; the source stays unchanged
    // every time.
    for (const std::string& taken : {kept, root.path() + "dangling", root.path() + "dir"}) {
        EXPECT_FALSE(files->renameFileIfFree(moving, taken)) << taken;
        EXPECT_EQ(readFile(moving), "moving");
    }
    EXPECT_EQ(readFile(kept), "kept");
    // A free name takes the move, and the source name is gone.
    EXPECT_TRUE(files->renameFileIfFree(moving, root.path() + "moved.txt"));
    EXPECT_EQ(readFile(root.path() + "moved.txt"), "moving");
    EXPECT_FALSE(exists(moving));
    // A fifo and a folder move as they are.
    ASSERT_EQ(mkfifo((root.path() + "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(files->renameFileIfFree(root.path() + "fifo", root.path() + "fifo.moved"));
    EXPECT_TRUE(files->renameFileIfFree(root.path() + "dir", root.path() + "dir.moved"));
    // The moved folder keeps its contents.
    EXPECT_EQ(readFile(root.path() + "dir.moved/d.txt"), "c");
    // A missing source fails.
    EXPECT_FALSE(files->renameFileIfFree(root.path() + "missing", root.path() + "missing.moved"));
}

// The durable write replaces the file whole through its temporary name; a
// link planted at that name is replaced, never written through.
TEST_F(FileUtilsTest, DurableWriteReplacesTheFileWholeAndNeverThroughALink)
{
    const std::string target = root.write("record", "old");
    const std::string outside = root.write("outside", "outside");
    // A link planted at the temporary name points at a file outside the record.
    std::filesystem::create_symlink(outside, target + ".tmp");
    EXPECT_TRUE(files->writeStringToFileDurably("new", target));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(readFile(outside), "outside");
    // symlink_status does not follow links, so even a dangling link left at the temporary name
    // would count.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target + ".tmp")));

    // The parent folder is missing, so the durable write fails.
    EXPECT_FALSE(files->writeStringToFileDurably("lost", root.path() + "missing/record"));
    // Syncing an existing folder succeeds and a missing one fails; syncing the file system through
    // a file succeeds.
    EXPECT_TRUE(files->syncDirectory(root.path()));
    EXPECT_FALSE(files->syncDirectory(root.path() + "missing/"));
    EXPECT_TRUE(files->syncFileSystem(target));
}

TEST_F(FileUtilsTest, FileSizeLooksAtThePathOnly)
{
    root.write("pack/sized.bin", std::string(1234, 'x'));
    files->setSearchPaths({"pack"});
    ASSERT_TRUE(files->isFileExist("sized.bin"));
    // Only an exact path is measured: the absolute path gives 1234.
    EXPECT_EQ(files->getFileSize(root.path() + "pack/sized.bin"), 1234);
    // The bare name is not searched for, so it gives 0 even though isFileExist finds it through
    // "pack".
    EXPECT_EQ(files->getFileSize("sized.bin"), 0);
    EXPECT_EQ(files->getFileSize(root.path() + "missing"), 0);
    // A missing path and a folder both give 0.
    EXPECT_EQ(files->getFileSize(root.path() + "pack"), 0);
}

TEST_F(FileUtilsTest, FileExtensionIsLowerCasedFromTheLastDot)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {{"a.b/c", ".b/c"}, {"music/Theme.OGG", ".ogg"}, {"noext", ""}, {"a.tar.gz", ".gz"}};
    for (const auto& c : cases)
        EXPECT_EQ(files->getFileExtension(c.path), c.extension) << c.path;
}

TEST_F(FileUtilsTest, WritablePathIsTheDataFolderNamedAfterTheProgram)
{
    // HOME points inside the temporary root, so every folder made below it is cleaned up with the
    // root.
    const std::string home = root.path() + "j.doe";
    ScopedEnvironment homeEnv("HOME", home.c_str());
    // A null value leaves XDG_DATA_HOME unset, so HOME decides the path.
    ScopedEnvironment xdgEnv("XDG_DATA_HOME", nullptr);

    const struct {
        const char* program;
        std::string expected;
    } cases[] = {
        {"/opt/game/client", home + "/.local/share/client/"},
        {"/opt/game.v2/Client.exe", home + "/.local/share/Client/"},
        {"/opt/game/.hidden", home + "/.local/share/.hidden/"},
    };
    for (const auto& c : cases) {
        ProgramAt program(c.program);
        EXPECT_EQ(program.getWritablePath(), c.expected) << c.program;
        // The folder is made, not just named.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.program;
    }

    {
        ScopedEnvironment xdg("XDG_DATA_HOME", (root.path() + "xdg/").c_str());
        // An absolute XDG_DATA_HOME is used directly, with the program name appended.
        EXPECT_EQ(ProgramAt("/opt/game/client").getWritablePath(), root.path() + "xdg/client/");
    }
    {
        // Relative XDG folders are not used.
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative");
        EXPECT_EQ(ProgramAt("/opt/game/client").getWritablePath(), home + "/.local/share/client/");
    }

    ProgramAt program("/opt/game/client");
    // A path set by the game replaces the derived one.
    program.setWritablePath("/set/by/game/");
    EXPECT_EQ(program.getWritablePath(), "/set/by/game/");

    // The real program's folder.
    const std::string own = files->getWritablePath();
    // The shared instance derives its name from the running test binary's file name; HOME is still
    // the temporary home here.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(own, home + "/.local/share/" + self + "/");
}

TEST_F(FileUtilsTest, WritablePathFallsBackToTheProgramFolder)
{
    root.write("homefile", "not a folder");
    {
        // HOME names a file, not a folder, so the path falls back to the program's own folder,
        // "/opt/game/".
        ScopedEnvironment home("HOME", (root.path() + "homefile").c_str());
        ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(ProgramAt("/opt/game/client").getWritablePath(), "/opt/game/");
    }
    {
        // With neither variable set, the path falls back the same way.
        ScopedEnvironment home("HOME", nullptr);
        ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(ProgramAt("/opt/game/client").getWritablePath(), "/opt/game/");
    }
}

TEST_F(FileUtilsTest, IsPathInsideResolvesDotsWithoutLeavingTheBase)
{
    const struct {
        const char* base;
        const char* path;
        // Dots are resolved from the text alone. ".." that climbs above the base makes a path
        // outside, while ".." at "/" stays at "/". "/w/Data" does not take in "/w/Database", and
        // the base itself counts as inside. A relative path is taken below an absolute base, a
        // relative base takes only relative paths, and an empty base takes nothing.
        bool inside;
    } cases[] = {
        {"/w/", "/w/Data/a/ch_0.log", true},
        {"/w/Data/", "/w/Data/../ch_0.log", false},
        {"/w/Data/", "/w/Data/./x/../y", true},
        {"/w/Data", "/w/Database/x", false},
        {"/w/Data/", "/w/Data", true},
        {"/w/Data/", "/w/Data//a", true},
        {"/w/", "/etc/passwd", false},
        {"/w/", "a/b.png", true},
        {"/w/", "../b.png", false},
        {"/w/", "a/../../b.png", false},
        {"/w/", "a/../b.png", true},
        {"/", "/../../etc", true},
        {"rel/", "rel/x", true},
        {"rel/", "/rel/x", false},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtils::isPathInside(c.base, c.path), c.inside) << c.base << " " << c.path;
}

TEST_F(FileUtilsTest, NamesResolveFromManyThreadsAtOnce)
{
    constexpr int kNames = 20;
    for (int i = 0; i < kNames; ++i)
        root.write("pack/f" + std::to_string(i) + ".txt", "x");
    files->setSearchPaths({"pack"});

    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                // n runs over 0 to 24, so 5 of every 25 names (f20 to f24) do not exist and must
                // give "" and false. t staggers the threads' starting names.
                const int n = (i + t) % (kNames + 5);
                const std::string name = "f" + std::to_string(n) + ".txt";
                const std::string expected = n < kNames ? root.path() + "pack/" + name : "";
                if (files->fullPathForFilename(name) != expected)
                    ++wrong;
                if (files->isFileExist(name) != (n < kNames))
                    ++wrong;
            }
        });
    }
    // The purger empties the cache over and over while the workers look names up, so lookups race
    // with purges.
    std::thread purger([&] {
        while (!stop)
            files->purgeCachedEntries();
    });
    for (std::thread& worker : workers)
        worker.join();
    // Stop is raised only after every worker has joined, so the purging lasts for all the lookups.
    stop = true;
    purger.join();
    EXPECT_EQ(wrong, 0);
}
