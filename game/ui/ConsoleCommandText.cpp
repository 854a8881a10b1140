#include "game/ui/ConsoleCommandText.h"

namespace {

// Blanks, control characters and every byte from 0x80 up separate words,
// as the command buffer's parser has it.
bool isSeparator(char c)
{
    return c != '\0' && static_cast<signed char>(c) <= 32;
}

bool endsLine(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

std::vector<std::string> SplitConsoleCommands(std::string_view text)
{
    std::vector<std::string> commands;
    bool quoted = false;
    size_t start = 0;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\0')
            break;
        if (c == '"')
            quoted = !quoted;
        if (endsLine(c) || (c == ';' && !quoted)) {
            commands.emplace_back(text.substr(start, at - start));
            while (at < text.size() && (text[at] == ';' || endsLine(text[at])))
                ++at;
            start = at;
            continue;
        }
        ++at;
    }
    if (at > start)
        commands.emplace_back(text.substr(start, at - start));
    return commands;
}

std::string ConsoleCommandWord(std::string_view command, std::string* rest)
{
    size_t at = 0;
    for (;;) {
        while (at < command.size() && isSeparator(command[at]))
            ++at;
        if (command.substr(at, 2) != "//")
            break;
        while (at < command.size() && command[at] != '\n')
            ++at;
    }
    std::string word;
    if (at < command.size() && command[at] == '"') {
        const size_t close = command.find('"', at + 1);
        const size_t end = close == std::string_view::npos ? command.size() : close;
        word = command.substr(at + 1, end - at - 1);
        at = close == std::string_view::npos ? end : close + 1;
    } else {
        const size_t begin = at;
        while (at < command.size() && command[at] != '\0' && !isSeparator(command[at]))
            ++at;
        word = command.substr(begin, at - begin);
    }
    if (rest) {
        while (at < command.size() && isSeparator(command[at]))
            ++at;
        *rest = command.substr(at);
    }
    return word;
}
