/*
 * Checks two console text helpers: SplitConsoleCommands cuts a text into commands at line breaks
 * and at semicolons outside double quotes, and ConsoleCommandWord returns the leading word and
 * hands back the rest through an optional out-pointer.
 */
#include "game/ui/ConsoleCommandText.h"

#include <gtest/gtest.h>

TEST(ConsoleCommandText, SplitsAtLineBreaksAndSemicolonsOutsideQuotes)
{
    const struct {
        const char* text;
        std::vector<std::string> commands;
    } cases[] = {
        {"create_menu A;delete_menu B", {"create_menu A", "delete_menu B"}},
        {"a\n\r;;b\n", {"a", "b"}},
        {"say \"x;y\";b", {"say \"x;y\"", "b"}},
        // The quote state carries on into the next command.
        {"a \"q\nb;c\"\nd", {"a \"q", "b;c\"", "d"}},
        {"", {}},
        {";", {""}},
    };
    // Each row's text is streamed into a failure, naming the case. Empty pieces between breaks are
    // dropped, yet a lone semicolon yields one empty command.
    for (const auto& c : cases)
        EXPECT_EQ(SplitConsoleCommands(c.text), c.commands) << c.text;
}

TEST(ConsoleCommandText, TheFirstWordEndsAtABlankOrTheClosingQuote)
{
    std::string rest;
    EXPECT_EQ(ConsoleCommandWord("  create_menu   Main Menu", &rest), "create_menu");
    EXPECT_EQ(rest, "Main Menu");
    EXPECT_EQ(ConsoleCommandWord("\"open url\" x", &rest), "open url");
    EXPECT_EQ(rest, "x");
    // A leading // comment line is skipped before the word is taken, and nothing remains after it.
    EXPECT_EQ(ConsoleCommandWord("// note\ncd_menu", &rest), "cd_menu");
    EXPECT_EQ(rest, "");
    // Bytes from 0x80 separate words, as the command buffer reads them.
    EXPECT_EQ(ConsoleCommandWord("quit\xD0\x90menu"), "quit");
    EXPECT_EQ(ConsoleCommandWord("\"unclosed"), "unclosed");
}
