/*
 * Checks that UpdateCopyPath appends "Update" to the file name only, before an extension (a
 * leading dot is not one), and that UpdateTargetPath reverses it. UpdateTargetPath gives an empty
 * string for a name that does not end that way, for an empty base name, or for a path ending in a
 * separator.
 */
#include "game/app/UpdateCopyName.h"

#include <gtest/gtest.h>

#include <string>

TEST(UpdateCopyName, BuildsAndReversesTheCopysNameFromTheFileNameOnly)
{
    struct Case {
        std::string original;
        std::string copy;
    };
    const Case cases[] = {
        {"/games/Korvant.exe", "/games/KorvantUpdate.exe"},
        {"/opt/korvant/bin/korvant", "/opt/korvant/bin/korvantUpdate"},
        {"korvant", "korvantUpdate"},
        // A dot or the word in a folder above does not count.
        {"/home/j.doe/korvant", "/home/j.doe/korvantUpdate"},
        {"/tmp/Update.exe/korvant", "/tmp/Update.exe/korvantUpdate"},
        {"/tmp/x/.hidden", "/tmp/x/.hiddenUpdate"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateCopyPath(c.original), c.copy);
        EXPECT_EQ(UpdateTargetPath(c.copy), c.original);
    }
}

TEST(UpdateCopyName, ANameThatIsNoCopyHasNoTarget)
{
    for (const char* path : {"/games/Korvant.exe", "/opt/korvant", "/tmp/replace/x", "/tmp/korvantUpdate/korvant",
                             "/tmp/Update", "/tmp/Update.exe", "/tmp/korvantUpdate.d/", ""})
        EXPECT_EQ(UpdateTargetPath(path), "") << path;
    // An update copy's copy maps back one step only.
    EXPECT_EQ(UpdateTargetPath("/t/korvantUpdateUpdate"), "/t/korvantUpdate");
}
