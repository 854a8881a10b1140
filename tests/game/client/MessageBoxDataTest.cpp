/*
 * Checks how ChooseDialog picks a message box from the laid-out height of its text. It asks the
 * callback for the height at 420 by 60 first and, only if that is too tall, at 430 by 125. The
 * small box accepts a height whose whole units are at most 60, so 60.9 fits and 61 does not, while
 * the middle box compares the height itself, so 125.5 already goes to the big box. Kinds 0 and 1
 * pick the notify or question box; any other kind returns null without laying out.
 */
#include "game/client/MessageBoxData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MessageBoxData, TheBoxFollowsTheTextsLaidOutHeight)
{
    // small is what the callback returns for width 420 and middle for any other width.
    struct Case {
        int32_t kind;
        float small;  // height at 420 by 60
        float middle; // height at 430 by 125
        const char* dialog;
    };
    const Case cases[] = {
        {0, 18.0f, 18.0f, "NotifyMsgSmall"},
        {1, 60.0f, 60.0f, "QuestionMsgSmall"},
        // Whole units decide at the small size.
        {0, 60.9f, 60.0f, "NotifyMsgSmall"},
        // 61 goes to the middle box even when it fits 60 at its width.
        {0, 61.0f, 60.0f, "NotifyMsgMiddle"},
        {1, 61.0f, 125.0f, "QuestionMsgMiddle"},
        {0, 200.0f, 125.5f, "NotifyMsgBig"},
        {1, 900.0f, 700.0f, "QuestionMsgBig"},
        {2, 10.0f, 10.0f, nullptr},
        {-1, 10.0f, 10.0f, nullptr},
    };
    for (const Case& test : cases) {
        std::vector<std::pair<int32_t, int32_t>> areas;
        // Every area the chooser asks about is recorded, to check it stops after the first fit.
        const char* dialog = MessageBoxData::ChooseDialog(test.kind, [&](int32_t width, int32_t height) {
            areas.emplace_back(width, height);
            return width == 420 ? test.small : test.middle;
        });
        EXPECT_STREQ(dialog, test.dialog) << test.small << " " << test.middle;
        // A small box must have asked once, the middle and big boxes twice, and an unknown kind
        // not at all.
        if (!test.dialog)
            EXPECT_TRUE(areas.empty());
        else if (std::string(test.dialog).ends_with("Small"))
            EXPECT_EQ(areas, (std::vector<std::pair<int32_t, int32_t>>{{420, 60}}));
        else
            EXPECT_EQ(areas, (std::vector<std::pair<int32_t, int32_t>>{{420, 60}, {430, 125}}));
    }
}
