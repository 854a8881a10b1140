/*
 * Tests the resource path helpers through the file utilities singleton. The fixture points its
 * search paths at a temporary data folder that holds one file.
 */
#include "game/base/ResourcePaths.h"

#include "engine/platform/FileUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using engine::FileUtils;
using engine::testing::TempDir;

namespace {

class ResourcePathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The search paths are set again in each setup because the singleton outlives every
        // fixture.
        _dir.write("data/a.txt", "alpha");
        FileUtils::getInstance()->setSearchPaths({_dir.path() + "data/"});
    }

    TempDir _dir;
};

TEST_F(ResourcePathsTest, ResolvesRelativeNamesThroughTheSearchPaths)
{
    // A relative name resolves to its full path in the search folder. An unfound relative name
    // gives empty text. An absolute path comes back unchanged even when no file is there.
    EXPECT_EQ(GetFullPath("a.txt"), _dir.path() + "data/a.txt");
    EXPECT_EQ(GetFullPath("missing.txt"), "");
    EXPECT_EQ(GetFullPath("/no/such/file"), "/no/such/file");
}

TEST_F(ResourcePathsTest, ReadsWholeTextOrNothing)
{
    EXPECT_EQ(ReadTextFile("a.txt"), "alpha");
    EXPECT_EQ(ReadTextFile("missing.txt"), "");
}

TEST_F(ResourcePathsTest, NoticeGuardRestoresTheEarlierSetting)
{
    FileUtils* files = FileUtils::getInstance();
    // Both earlier settings are tried, so the guard must restore what was there rather than set a
    // fixed value.
    for (bool before : {true, false}) {
        files->setPopupNotify(before);
        {
            PopupNoticeGuard guard;
            EXPECT_FALSE(files->isPopupNotify());
        }
        EXPECT_EQ(files->isPopupNotify(), before);
    }
}

} // namespace
