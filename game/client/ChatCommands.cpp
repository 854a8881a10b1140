/*
 * Parses chat lines of the form "/name argument" and hands them to the callbacks the constructor
 * registers. Those callbacks split their argument into blank-separated words with the helpers of
 * the anonymous namespace. Execute looks the name up without regard to case and passes on the rest
 * after its leading blanks, or null when the line held only the word. When a callback answers
 * false, Execute shows that command's usage as a local chat line. The callbacks reach the client
 * through GlobalClient: ChatExec streams a working-folder file to the server as chat, ChatCalc
 * shows one arithmetic result, ChatAddMark edits the current world's map marks, and the unlock
 * commands set interface flags.
 */
#include "game/client/ChatCommands.h"

#include "game/base/StringHelpers.h"
#include "game/client/Client.h"
#include "game/model/Entity.h"
#include "game/model/PlayerContext.h"
#include "game/ui/ChatMessage.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/platform/WorkingFolderFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>
#include <vector>

namespace {

// The local lines of command output and the lines "/exec" sends.
constexpr uint8_t kLocalChannel = 9;
constexpr uint8_t kExecChannel = 2;
// "/exec" reads a file in pieces of at most this many bytes less one.
constexpr size_t kExecLineBytes = 2048;

// Only space and tab separate words; any other character, a line break included, is part of a
// word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns a view into the same text; a text of blanks alone gives an empty view.
std::string_view SkipBlanks(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return text.substr(at);
}

// The first word of the text; the text is left after the blank that ended it.
std::string_view NextWord(std::string_view& text)
{
    text = SkipBlanks(text);
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::string_view word = text.substr(0, end);
    // Only the one blank that ended the word is consumed. When the word runs to the end of the
    // text, the rest becomes a default view with null data, which Execute uses to tell "/calc" (no
    // argument) from "/calc " (an empty argument).
    text = end < text.size() ? text.substr(end + 1) : std::string_view();
    return word;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    // NextWord skips leading blanks, so an empty word comes only once the text is used up; every
    // word of the text is collected.
    for (std::string_view word = NextWord(text); !word.empty(); word = NextWord(text))
        words.push_back(word);
    return words;
}

// The C conversions of a word, in the "C" locale: text that is no number is 0.
double NumberOf(std::string_view word)
{
    // The "C" locale is made once and kept. If newlocale fails, strtod follows the current
    // locale's decimal point. The copy gives strtod the terminating zero that a string_view lacks.
    static const locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(word);
    return s_cLocale ? strtod_l(copy.c_str(), nullptr, s_cLocale) : std::strtod(copy.c_str(), nullptr);
}

int32_t IntegerOf(std::string_view word)
{
    const std::string copy(word);
    // strtoll saturates on overflow and the result is then clamped to 32 bits: "5000000000" gives
    // 2147483647, and "abc" gives 0.
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// "%f" whatever the user's locale.
std::string Fixed(double value)
{
    // The largest double in fixed form needs 309 integer digits, plus a sign, a point and six
    // decimals, so 400 bytes hold any value.
    char text[400];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

// Only a file of the working folder or below: the chat input may hold a
// line another player wrote.
bool IsWorkingFolderPath(std::string_view path)
{
    // Rejects empty and absolute paths. The loop then checks each "/"-separated part, the empty
    // one after a trailing slash included: "a/../b" is refused, while "a/b/" passes.
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The unlock commands: the entity's own name sets the interface's flag.
// Without a word the answer is the given one and nothing happens.
bool Unlock(Entity* entity, const char* argument, bool answerWithoutWord, uint8_t Interface::*flag,
            const char* noticeKey)
{
    // A null argument counts as an empty one. The word must equal the entity's name exactly, case
    // included.
    std::string_view rest(argument ? argument : "");
    const std::string_view word = NextWord(rest);
    if (word.empty())
        return answerWithoutWord;
    if (!entity || word != entity->GetName())
        return false;
    // Without a client no flag is set; the notice and the true answer still follow.
    if (Client* client = GlobalClient)
        client->interface.*flag = 1;
    ShowLocalChatMessage(entity, GetLocalizedText(noticeKey));
    return true;
}

} // namespace

bool ChatCommandNameLess::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
}

std::pair<std::string, ChatCommandInfo> MakeChatCommandEntry(const char* name, ChatCommandCallback callback,
                                                             const char* usage)
{
    return {name, ChatCommandInfo(callback, usage)};
}

ChatCommands::ChatCommands()
{
    // Role names and their levels; here they are only stored and handed out through GetRoles.
    _roles = {{"player", 0}, {"prefect", 1}, {"admin", 2}, {"moderator", 3}};
    auto exec = MakeChatCommandEntry("exec", ChatExec, "/exec <filename> [<deleteFlag> = 0]");
    // Set before insertion so that a failed "/exec" line is never sent on as chat.
    exec.second.staysLocal = true;
    _commands.insert(std::move(exec));
    _commands.insert(MakeChatCommandEntry("calc", ChatCalc, "/calc 5 + 6"));
    _commands.insert(MakeChatCommandEntry("addmark", ChatAddMark, "/addmark type x y name"));
    _commands.insert(MakeChatCommandEntry("unlockgmcommand", ChatUnlockGmCommands, "/unlockgmcommand password"));
    _commands.insert(
        MakeChatCommandEntry("unlockadmincommand", ChatUnlockAdminCommands, "/unlockadmincommand password"));
}

ChatCommands::~ChatCommands()
{
    _commands.clear();
    _roles.clear();
}

bool ChatCommands::Execute(Entity* entity, const char* line)
{
    // False leaves the line to the caller, the same as any line that names no command.
    if (!entity || !line)
        return false;
    std::string_view rest(line);
    const std::string_view first = NextWord(rest);
    // NextWord skips leading blanks, so "  /calc 1 + 2" still matches. A lone "/" and any word
    // without a slash are not commands.
    if (first.size() < 2 || first.front() != '/')
        return false;
    const auto command = _commands.find(std::string(first.substr(1)));
    if (command == _commands.end())
        return false;
    // Only leading blanks are removed; trailing blanks stay in the argument.
    const std::string argument(SkipBlanks(rest));
    // A line of the word alone has no argument at all.
    const bool hasArgument = rest.data() != nullptr;
    // The fourth argument is always 0. A true answer consumes the line.
    if (command->second.callback(*this, entity, hasArgument ? argument.c_str() : nullptr, 0))
        return true;
    ShowLocalChatMessage(entity, command->second.usage);
    // After a failure the usage is shown, and the answer then depends on staysLocal alone: "/exec"
    // answers true, the other commands answer false and their line goes to the server.
    return command->second.staysLocal;
}

void ShowLocalChatMessage(Entity* entity, const std::string& text)
{
    Client* client = GlobalClient;
    if (!client)
        return;
    // Sender handle 0 when there is no entity.
    ChatMessage message(ChatMessage::kPrivate, kLocalChannel, entity ? entity->GetHandle() : 0);
    message.privateText = text;
    client->interface.AddChatMessage(message);
}

bool ChatExec(ChatCommands&, Entity* entity, const char* argument, intptr_t)
{
    // With no argument, Execute shows the usage.
    if (!argument)
        return false;
    std::string_view rest(argument);
    const std::string file(NextWord(rest));
    if (file.empty() || !IsWorkingFolderPath(file))
        return false;
    const std::string_view deleteWord = NextWord(rest);
    // Any positive integer asks for deletion: "1" or "7" deletes, while "0", "-1" and "yes" (read
    // as 0) do not.
    const bool remove = !deleteWord.empty() && IntegerOf(deleteWord) > 0;

    // Through no link: the working folder of `make run` links to the
    // checkout, and a link may lead anywhere.
    engine::WorkingFolderFile input;
    if (!input.open(file)) {
        // False here also makes Execute show the usage, and the line still stays local.
        ShowLocalChatMessage(entity, "File not found");
        return false;
    }
    ShowLocalChatMessage(entity, "----------------- " + file + " --------------------");
    char buffer[kExecLineBytes];
    // fgets stores at most 2047 bytes and a terminating zero, so a long line goes out in several
    // messages: a 5000-byte line with its line break is sent as 2047, 2047 and 906 bytes.
    while (std::fgets(buffer, sizeof buffer, input.stream())) {
        size_t length = std::strlen(buffer);
        // Strips every trailing byte below 32, such as "\r\n", so line ends never reach the chat.
        while (length > 0 && static_cast<unsigned char>(buffer[length - 1]) < 32)
            buffer[--length] = '\0';
        // Without a client the file is still read to its end, but nothing is sent.
        if (Client* client = GlobalClient)
            client->SendChatMessage(buffer, kExecChannel, 0);
    }
    // The file is closed before it may be deleted.
    input.close();
    ShowLocalChatMessage(entity, "File execute");
    if (remove) {
        // A failed deletion answers false after "File execute" has been shown, so the usage
        // follows and the closing rule line does not.
        if (!input.remove())
            return false;
        ShowLocalChatMessage(entity, "File delete");
    }
    ShowLocalChatMessage(entity, "-------------------------------------------------------");
    return true;
}

bool ChatCalc(ChatCommands&, Entity* entity, const char* argument, intptr_t)
{
    if (!argument)
        return false;
    const std::vector<std::string_view> words = Words(argument);
    // Words after the third are ignored.
    if (words.size() < 3)
        return false;
    const double a = NumberOf(words[0]);
    const double b = NumberOf(words[2]);
    double result = a;
    // Only the operator's first character counts, so "+=" adds. An unknown operator and division
    // by zero both show a unchanged: "/calc 7 / 0" gives "7/0=7.000000".
    switch (words[1].front()) {
    case '+':
        result = a + b;
        break;
    case '-':
        result = a - b;
        break;
    case '*':
        result = a * b;
        break;
    case '/':
        result = b != 0.0 ? a / b : a;
        break;
    default:
        break;
    }
    // The words are shown as typed, joined without blanks: "/calc 7 / 2" shows "7/2=3.500000".
    ShowLocalChatMessage(entity,
                         std::string(words[0]) + std::string(words[1]) + std::string(words[2]) + "=" + Fixed(result));
    return true;
}

bool ChatAddMark(ChatCommands&, Entity*, const char* argument, intptr_t)
{
    if (!argument)
        return false;
    std::string_view rest(argument);
    const std::string kindWord(NextWord(rest));
    if (kindWord.empty())
        return false;
    // The type word is compared without regard to case ("City" gives 1); any other word gives 4.
    int32_t kind = 4;
    if (CompareNoCase(kindWord.c_str(), "city") == 0)
        kind = 1;
    else if (CompareNoCase(kindWord.c_str(), "teleport") == 0)
        kind = 2;
    else if (CompareNoCase(kindWord.c_str(), "deposit") == 0)
        kind = 3;
    const std::string_view xWord = NextWord(rest);
    const std::string_view yWord = NextWord(rest);
    if (xWord.empty() || yWord.empty())
        return false;
    // The name is all that follows y; it may hold blanks or be empty.
    const std::string name(SkipBlanks(rest));

    World* world = GlobalClient ? GlobalClient->worldManager.GetCurrentWorld() : nullptr;
    // Without a current world the command counts as carried out, changes nothing and shows no
    // usage.
    if (!world)
        return true;
    std::vector<GlobalMapInfo::MapMark>& marks = world->GetGlobalMap().marks;
    auto mark = std::find_if(marks.begin(), marks.end(),
                             [&](const GlobalMapInfo::MapMark& existing) { return existing.name == name; });
    if (mark == marks.end()) {
        marks.emplace_back();
        // emplace_back may reallocate, so the iterator is taken again after it.
        mark = marks.end() - 1;
        mark->name = name;
    }
    mark->type = kind;
    // A coordinate that is no number becomes 0.
    mark->x = IntegerOf(xWord);
    mark->y = IntegerOf(yWord);
    return true;
}

bool ChatUnlockGmCommands(ChatCommands&, Entity* entity, const char* argument, intptr_t)
{
    // With no word, GM unlocking answers true, so the line is consumed silently.
    return Unlock(entity, argument, true, &Interface::gmUnlocked, "chat_gm_unlocked");
}

bool ChatUnlockAdminCommands(ChatCommands&, Entity* entity, const char* argument, intptr_t)
{
    // With no word, admin unlocking answers false, so the usage shows and the line goes on as
    // chat.
    return Unlock(entity, argument, false, &Interface::adminUnlocked, "chat_admin_unlocked");
}
