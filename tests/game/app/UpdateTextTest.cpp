#include "game/app/AppDelegate.h"
#include "game/app/UpdateScreen.h"
#include "tests/game/app/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

// The table is chosen at the first lookup, so the language is set first.
TEST(UpdateText, ALanguageTheTableLacksReadsTheRussianTexts)
{
    game::testing::ScopedEnvironment language("LANGUAGE", "de");
    AppDelegate app;
    ASSERT_STREQ(app.getCurrentLanguageCode(), "de");

    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"status_setup", "Первоначальная установка"},
        {"status_fail_to_update", "Ошибка обновления"},
        {"update_failed", "обновление прервано"},
        {"menu_error_launch", "Запустить без обновления"},
        {"", ""},
        // Not in the table: the key itself, as the status label first shows.
        {"title_status_none", "title_status_none"},
        {"Status_Setup", "Status_Setup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUpdateText(c.key), c.text) << c.key;
}

// A second application in the process reads the texts of its own language,
// and without an application they are the Russian ones.
TEST(UpdateText, EachApplicationReadsTheTextsOfItsOwnLanguage)
{
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {{"en", "Update failed"}, {"de", "Ошибка обновления"}, {"en", "Update failed"}};
    for (const Case& c : cases) {
        game::testing::ScopedEnvironment language("LANGUAGE", c.language);
        AppDelegate app;
        EXPECT_EQ(GetUpdateText("status_fail_to_update"), c.text) << c.language;
    }
    EXPECT_EQ(GetUpdateText("status_fail_to_update"), "Ошибка обновления");
}
