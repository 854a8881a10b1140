#include "game/ui/ConsoleCommandText.h"

#include "game/ui/CommandBuffer.h"
#include "game/render3d/TokenParser.h"

std::vector<std::string> SplitConsoleCommands(std::string_view text)
{
    // Split as the command buffer runs it; its scan wants the zero at the end.
    const std::string terminated(text);
    std::vector<std::string> commands;
    bool quoted = false;
    const char* at = terminated.c_str();
    while (*at != '\0') {
        const char* end = FindCommandEnd(at, quoted);
        commands.emplace_back(at, end);
        at = SkipCommandSeparators(end);
    }
    return commands;
}

std::string ConsoleCommandWord(std::string_view command, std::string* rest)
{
    // Read as the command buffer reads a command: its first token, and the
    // text from the second on.
    const std::string terminated(command);
    const char* cursor = terminated.c_str();
    std::string word = ParseToken(&cursor);
    if (rest) {
        while (cursor && IsTokenSeparator(*cursor))
            ++cursor;
        *rest = cursor ? cursor : "";
    }
    return word;
}

void QueueConsoleCommand(const char* command)
{
    if (!command || !*command)
        return;
    AddCommandText(command);
    // The buffer runs what it holds as one text: end this command here.
    AddCommandText("\n");
}
