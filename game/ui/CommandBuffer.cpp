/*
 * Holds queued console command text in one static buffer and runs it on request. RunCommandBuffer
 * cuts each command out of it, and TokenizeCommand fills the static argument table. The runner
 * then reads that table through GetArgument, GetArgumentCount and GetRestOfLine. s_executing turns
 * a nested run into a no-op, and text appended during a run is read from the same buffer in that
 * pass.
 */
#include "game/ui/CommandBuffer.h"

#include <cstring>

namespace {

constexpr int kBufferSize = 8192;
constexpr int kCommandSize = 2048;
constexpr int kMaxArguments = 32;
constexpr int kArgumentSize = 256;
constexpr int kMaxArgumentLength = 254;

// One more than the capacity, so a full buffer still holds its terminating zero. Example: 8000
// used plus a 192-character text reach 8192, and the zero lands at index 8192.
char s_buffer[kBufferSize + 1];
int s_used = 0;
bool s_executing = false;

char s_arguments[kMaxArguments][kArgumentSize];
int s_argumentCount = 0;
// Points into the command being tokenized; RunCommandBuffer resets it after each command, so it is
// only meaningful while the runner runs.
const char* s_rest = "";

bool EndsCommand(char c)
{
    return c == 0 || c == '\n' || c == '\r';
}

} // namespace

const char* FindCommandEnd(const char* text, bool& quoted)
{
    for (; !EndsCommand(*text); ++text) {
        if (*text == '"')
            quoted = !quoted;
        else if (*text == ';' && !quoted)
            break;
    }
    return text;
}

const char* SkipCommandSeparators(const char* text)
{
    while (*text == ';' || *text == '\n' || *text == '\r')
        ++text;
    return text;
}

void AddCommandText(const char* text)
{
    AppendCommandText(text);
}

void AppendCommandText(const char* text)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (length + static_cast<size_t>(s_used) > static_cast<size_t>(kBufferSize))
        return;
    // The zero is copied too, so the buffer stays a terminated string for FindCommandEnd.
    std::memcpy(s_buffer + s_used, text, length + 1);
    s_used += static_cast<int>(length);
}

std::string TakeCommandText()
{
    std::string text(s_buffer, static_cast<size_t>(s_used));
    s_used = 0;
    s_buffer[0] = 0;
    return text;
}

void RunCommandBuffer(CommandRunner runCommand)
{
    if (s_used == 0 || s_executing)
        return;
    s_executing = true;
    int position = 0;
    // Not reset between the commands of one pass: an unbalanced quote makes
    // the semicolons after it text, up to the next line break.
    bool quoted = false;
    for (;;) {
        const int start = position;
        position = static_cast<int>(FindCommandEnd(s_buffer + start, quoted) - s_buffer);
        char command[kCommandSize];
        // A command longer than 2047 characters is cut to that length; scanning still resumes
        // after its full end.
        const int length = position - start < kCommandSize - 1 ? position - start : kCommandSize - 1;
        std::memcpy(command, s_buffer + start, static_cast<size_t>(length));
        command[length] = 0;

        TokenizeCommand(command);
        if (s_argumentCount > 0) {
            runCommand();
            // Cleared so nothing from this command reaches a later reader.
            s_argumentCount = 0;
            s_rest = "";
        }
        // A command may have appended text right here.
        if (s_buffer[position] == 0)
            break;
        position = static_cast<int>(SkipCommandSeparators(s_buffer + position) - s_buffer);
    }
    // Reached only once the whole buffer, appended text included, has run.
    s_used = 0;
    s_buffer[0] = 0;
    s_executing = false;
}

void TokenizeCommand(const char* command)
{
    s_argumentCount = 0;
    s_rest = "";
    const char* cursor = command;
    bool first = true;
    for (;;) {
        const char* token = ParseToken(&cursor);
        // The loop ends only when ParseToken leaves the cursor null.
        if (!cursor)
            return;
        // Tokens past the 32nd are still parsed but not stored; each stored one is cut to 254
        // characters, which fits the 256-byte slot with its zero.
        if (s_argumentCount < kMaxArguments) {
            char* argument = s_arguments[s_argumentCount++];
            const size_t length = strnlen(token, kMaxArgumentLength);
            std::memcpy(argument, token, length);
            argument[length] = 0;
        }
        // The rest of the line is taken once, right after the first token, with separators
        // skipped.
        if (first) {
            first = false;
            const char* rest = cursor;
            while (IsTokenSeparator(*rest))
                ++rest;
            s_rest = rest;
        }
    }
}

const char* GetArgument(int i)
{
    return i >= 0 && i < s_argumentCount ? s_arguments[i] : "";
}

int GetArgumentCount()
{
    return s_argumentCount;
}

const char* GetRestOfLine()
{
    return s_rest;
}
