#include "game/app/SelfUpdateExecutable.h"

#include "game/base/Md5.h"
#include "game/app/ProcessStart.h"
#include "game/app/UpdateCopyName.h"
#include "game/app/UpdateScreen.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

using engine::testing::FixtureManifest;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

std::string md5Of(const std::string& bytes)
{
    return Md5HexString(bytes.data(), bytes.size());
}

// The self-update with this test program as the running executable and an
// update root of the test's own. Only cases that write and start nothing run
// here: the copy would be this program started with "replace" (the client
// itself goes through it in SelfUpdateGLTest).
class SelfUpdateExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        _previousRoot = files->getDefaultResourceRootPath();
        _previousPaths = files->getSearchPaths();
        root = dir.path() + "game/";
        std::filesystem::create_directories(root);
        // The update root is the last search path: the resource root.
        files->setDefaultResourceRootPath(root);
        files->setSearchPaths({});
        ASSERT_EQ(GetUpdateRoot(), root);
        self = RunningExecutablePath();
        ASSERT_FALSE(self.empty());
        copy = UpdateCopyPath(self);
        ASSERT_FALSE(std::filesystem::exists(copy)) << copy;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(copy);
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(_previousRoot);
        engine::FileUtils::getInstance()->setSearchPaths(_previousPaths);
    }

    // The downloaded executable and the installed manifest's digest of it
    // (none when empty).
    void download(const std::string& bytes, const std::string& manifestDigest) const
    {
        dir.write("game/Korvant.exe", bytes);
        FixtureManifest manifest;
        manifest.version = "2";
        if (!manifestDigest.empty())
            manifest.assets["Korvant.exe"].md5 = manifestDigest;
        dir.write("game/project.manifest", engine::testing::manifestJson(manifest));
    }

    TempDir dir;
    std::string root;
    std::string self;
    std::string copy;

private:
    std::string _previousRoot;
    std::vector<std::string> _previousPaths;
};

} // namespace

// One test: the copy's path beside this program is the same for every case,
// and the cases must not meet.
TEST_F(SelfUpdateExecutableTest, NothingIsWrittenOrRunUnlessTheDownloadIsNewAndVouchedFor)
{
    const std::string running = readFile(self);
    ASSERT_FALSE(running.empty());
    const std::string other = "a different program";

    const std::string empty;
    struct Case {
        const char* name;
        // Null: no download.
        const std::string* bytes;
        std::string manifestDigest;
        bool mismatchLogged;
    };
    const Case cases[] = {
        {"no download", nullptr, "", false},
        {"empty download", &empty, md5Of(""), false},
        {"the running executable itself", &running, md5Of(running), false},
        {"a digest of other bytes", &other, md5Of("another program"), true},
        // A manifest without a digest for it vouches for nothing.
        {"no digest", &other, "", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(root + "Korvant.exe");
        if (c.bytes)
            download(*c.bytes, c.manifestDigest);
        engine::testing::LogCapture log;
        EXPECT_FALSE(SelfUpdateExecutable()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(copy)) << c.name;
        bool mismatch = false;
        for (const std::string& line : log.lines())
            mismatch = mismatch || line.find("does not match the installed manifest") != std::string::npos;
        EXPECT_EQ(mismatch, c.mismatchLogged) << c.name;
    }

    // Vouched for (upper-case digits match as well), but a folder stands
    // where the copy goes.
    std::string digest = md5Of(other);
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    download(other, digest);
    ASSERT_TRUE(std::filesystem::create_directory(copy));
    engine::testing::LogCapture log;
    EXPECT_FALSE(SelfUpdateExecutable());
    EXPECT_TRUE(std::filesystem::is_directory(copy));
    bool logged = false;
    for (const std::string& line : log.lines())
        logged = logged || line.find("cannot write " + copy) != std::string::npos;
    EXPECT_TRUE(logged);
}
