#include "engine/platform/FolderLock.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

using namespace engine;
using engine::testing::TempDir;

namespace {

// What util-linux's flock, another process, finds: 0 when it could take
// the folder's lock, 1 when another holds it.
int flockFrom(const std::string& folder, const TempDir& dir)
{
    return engine::testing::runProgram("/usr/bin/flock", {"-n", folder, "true"}, dir.path(), dir.path() + "flock.txt");
}

} // namespace

TEST(FolderLock, TwoLocksOfOneProcessExcludeEachOtherAndAnotherProcessToo)
{
    TempDir dir;
    const std::string folder = dir.path() + "made/with/parents/";
    FolderLock first(folder);
    FolderLock second(folder);
    ASSERT_EQ(first.tryLock(), FolderLock::Result::Taken);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(first.tryLock(), FolderLock::Result::Taken);
    EXPECT_EQ(second.tryLock(), FolderLock::Result::Busy);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(flockFrom(folder, dir), 1);

    first.unlock();
    EXPECT_EQ(second.tryLock(), FolderLock::Result::Taken);
    EXPECT_EQ(first.tryLock(), FolderLock::Result::Busy);
    {
        FolderLock gone(dir.path() + "other/");
        ASSERT_EQ(gone.tryLock(), FolderLock::Result::Taken);
    }
    FolderLock after(dir.path() + "other/");
    EXPECT_EQ(after.tryLock(), FolderLock::Result::Taken);
    second.unlock();
    EXPECT_EQ(flockFrom(folder, dir), 0);
}

// A program started while the lock is held does not keep it once the lock
// is let go.
TEST(FolderLock, AProgramStartedWhileItIsHeldDoesNotInheritIt)
{
    TempDir dir;
    const std::string folder = dir.path() + "storage/";
    FolderLock lock(folder);
    ASSERT_EQ(lock.tryLock(), FolderLock::Result::Taken);
    const pid_t sleeper = engine::testing::startProgram("/usr/bin/sleep", {"60"}, dir.path(), dir.path() + "sleep.txt");
    ASSERT_GT(sleeper, 0);
    lock.unlock();
    EXPECT_EQ(flockFrom(folder, dir), 0);
    kill(sleeper, SIGKILL);
    engine::testing::waitForProgram(sleeper);
}

// The holder removes the folder as its last step: the next lock is taken
// on the folder the path names now, made anew.
TEST(FolderLock, AFolderItsHolderRemovedIsMadeAnewForTheNext)
{
    TempDir dir;
    const std::string folder = dir.path() + "storage/";
    FolderLock holder(folder);
    FolderLock next(folder);
    ASSERT_EQ(holder.tryLock(), FolderLock::Result::Taken);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(next.tryLock(), FolderLock::Result::Taken);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(flockFrom(folder, dir), 1);
    holder.unlock();
    EXPECT_EQ(flockFrom(folder, dir), 1);
}
