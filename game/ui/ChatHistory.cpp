/*
 * Keeps each channel's chat lines in memory and merges them into the account's log files. Open
 * calls Load for every channel, which fills _channels from the log and copies the result into
 * _logged as the last state seen on disk. Append, RemoveLine and ClearChannel then track this
 * run's changes in two ways: a count of new lines at the tail (_added) and a list of log lines
 * taken out (_removed). SaveChannel rereads the log and either replaces it with the memory lines
 * or merges the tracked changes into it. It then writes the result through a temporary file and
 * resets the tracking. Without an open folder, Save and CanSave answer true and write nothing.
 */
#include "game/ui/ChatHistory.h"

#include "game/base/LocalDateTime.h"
#include "game/ui/DialogList.h"
#include "game/ui/ScreenSet.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A flag byte that stands for no record: the reader skips it.
constexpr int kNoRecordFlag = 0xFF;
// Size of the buffer AddLine formats the dated separator and the time prefix into; snprintf cuts
// anything longer.
constexpr size_t kStampBytes = 64;
// A log is written beside itself under this suffix, then renamed over it.
constexpr char kChatLogTemporarySuffix[] = ".tmp";

// Lets File close the stream when it leaves scope; the save paths release it first so they can
// check fclose's result themselves.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 0 for 1 January.
int DayOfYear(const LocalDateTime& date)
{
    // Days before each month in a common year. Example: 1 March 2024 gives 59 + 1 - 1 = 59, plus
    // one for the leap year, so 60.
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A month outside 1 to 12 counts as January so the table index stays in range; the day itself
    // is not checked.
    const int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
    int day = kDaysBefore[month - 1] + date.day - 1;
    if (month > 2 && IsLeapYear(date.year))
        ++day;
    return day;
}

bool ValidChannel(int32_t channel)
{
    return channel >= 0 && channel < ChatHistory::kChannels;
}

// Ends with a slash so LogPath can append the file name directly.
std::string FolderPath(const std::string& accountFolder)
{
    return engine::FileUtils::getInstance()->getWritablePath() + "Data/" + accountFolder + "/";
}

// A record is the flag byte, the text length in little-endian order, then the text without a
// terminating zero. Example: 300 bytes of text give 0x2C 0x01 0x00 0x00 after the flag. False when
// either write comes up short.
bool WriteRecord(std::FILE* file, const ChatHistory::Line& line)
{
    const uint32_t length = static_cast<uint32_t>(line.text.size());
    const unsigned char head[5] = {line.separator, static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>((length >> 8) & 0xFF),
                                   static_cast<unsigned char>((length >> 16) & 0xFF),
                                   static_cast<unsigned char>((length >> 24) & 0xFF)};
    return std::fwrite(head, 1, sizeof head, file) == sizeof head
        && std::fwrite(line.text.data(), 1, line.text.size(), file) == line.text.size();
}

} // namespace

// Example: folder abc and channel 3 give the writable path followed by Data/abc/ch_3.log.
std::string ChatHistory::LogPath(const std::string& accountFolder, int32_t channel)
{
    return FolderPath(accountFolder) + "ch_" + std::to_string(channel) + ".log";
}

const std::deque<ChatHistory::Line>& ChatHistory::GetLines(int32_t channel) const
{
    // An out-of-range channel gets this static empty deque, so the returned reference is always
    // valid.
    static const std::deque<Line> kNone;
    return ValidChannel(channel) ? _channels[static_cast<size_t>(channel)] : kNone;
}

void ChatHistory::Open(const std::string& accountFolder, const std::string& displayName)
{
    // The open logs are saved before anything changes, so switching accounts keeps this run's
    // lines on disk.
    if (!_folder.empty())
        Save();
    _displayName = displayName;
    // Reopening the same folder only updates the display name; memory lines and tracking stay as
    // they are.
    if (accountFolder == _folder)
        return;
    _folder = accountFolder;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        Load(channel);
}

// After this the memory lines equal the snapshot and nothing counts as changed; with no folder the
// channel is emptied.
void ChatHistory::Load(int32_t channel)
{
    const size_t index = static_cast<size_t>(channel);
    _channels[index] = _folder.empty() ? std::deque<Line>() : ReadLog(LogPath(_folder, channel));
    _logged[index] = _channels[index];
    _added[index] = 0;
    _removed[index].clear();
}

std::deque<ChatHistory::Line> ChatHistory::ReadLog(const std::string& logPath)
{
    std::deque<Line> lines;
    // Read only: a log is rewritten by Save alone.
    const std::string path = engine::FileUtils::getInstance()->getSuitableFOpen(logPath);
    File file(std::fopen(path.c_str(), "rb"));
    // A missing or unreadable log reads as an empty channel.
    if (!file)
        return lines;
    std::string text;
    for (;;) {
        const int flag = std::fgetc(file.get());
        if (flag == EOF)
            break;
        // Any other flag value is kept as the line's separator byte.
        if (flag == kNoRecordFlag)
            continue;
        unsigned char head[4];
        // A head cut short at the end of the file ends reading; the records before it stay.
        if (std::fread(head, 1, sizeof head, file.get()) != sizeof head)
            break;
        const uint32_t length = uint32_t{head[0]} | uint32_t{head[1]} << 8 | uint32_t{head[2]} << 16
            | uint32_t{head[3]} << 24;
        // A record too long for a line, or cut short, ends the log: what
        // follows it cannot be trusted to start a record.
        if (length >= kTextBuffer)
            break;
        text.resize(length);
        if (length > 0 && std::fread(text.data(), 1, length, file.get()) != length)
            break;
        lines.push_back({text, static_cast<uint8_t>(flag)});
    }
    // Only the newest kLineLimit lines are kept, as in memory.
    while (lines.size() > kLineLimit)
        lines.pop_front();
    return lines;
}

bool ChatHistory::Save()
{
    if (_folder.empty())
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The Data folder is created before the account folder inside it.
    files->createDirectory(files->getWritablePath() + "Data/");
    files->createDirectory(FolderPath(_folder));
    bool saved = true;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        saved = SaveChannel(channel) && saved;
    return saved;
}

bool ChatHistory::SaveChannel(int32_t channel)
{
    const size_t index = static_cast<size_t>(channel);
    const std::string logPath = LogPath(_folder, channel);
    std::deque<Line>& lines = _channels[index];
    // Another client of the account may have written the log meanwhile:
    // its lines stay, and only what this run changed is made in them.
    std::deque<Line> records = ReadLog(logPath);
    // Equal to the snapshot means the log was not changed elsewhere, so the memory lines, which
    // already hold this run's removals and additions, replace it.
    if (records == _logged[index]) {
        records = lines;
    } else {
        // Each removed line erases the first equal record only; one no longer in the log is
        // skipped.
        for (const Line& removed : _removed[index]) {
            const auto found = std::find(records.begin(), records.end(), removed);
            if (found != records.end())
                records.erase(found);
        }
        // The last _added memory lines are this run's own. Example: the log was read as A B and is
        // now A B X; memory is B C, with A removed and C added. The records become B X, then B X
        // C.
        records.insert(records.end(), lines.end() - static_cast<std::ptrdiff_t>(_added[index]), lines.end());
        while (records.size() > kLineLimit)
            records.pop_front();
    }

    const std::string log = engine::FileUtils::getInstance()->getSuitableFOpen(logPath);
    const std::string temporary = log + kChatLogTemporarySuffix;
    // The log is replaced only by the rename, after the whole content has been written and closed.
    File file(std::fopen(temporary.c_str(), "wb"));
    const bool opened = file != nullptr;
    bool written = opened;
    for (const Line& line : records)
        written = written && WriteRecord(file.get(), line);
    if (opened)
        written = std::fclose(file.release()) == 0 && written;
    if (!written || std::rename(temporary.c_str(), log.c_str()) != 0) {
        if (opened)
            std::remove(temporary.c_str());
        engine::log("Chat history: %s cannot be written; the channel's log stays as it was", log.c_str());
        return false;
    }
    // As a later reading gives it back: a line too long to read ends it.
    _logged[index] = records;
    // ReadLog stops at the first text of kTextBuffer bytes or more, so the snapshot is cut at that
    // line to match the next read; otherwise every later save would see a changed log.
    const auto unread = std::find_if(_logged[index].begin(), _logged[index].end(),
                                     [](const Line& line) { return line.text.size() >= kTextBuffer; });
    _logged[index].erase(unread, _logged[index].end());
    // The channel now shows the merged result, and tracking starts over because memory and log
    // agree.
    lines = std::move(records);
    _added[index] = 0;
    _removed[index].clear();
    return true;
}

bool ChatHistory::CanSave() const
{
    if (_folder.empty())
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(files->getWritablePath() + "Data/");
    files->createDirectory(FolderPath(_folder));
    // A byte, so that a full disk shows when the file is closed.
    const std::string probe = files->getSuitableFOpen(LogPath(_folder, 0)) + kChatLogTemporarySuffix;
    File file(std::fopen(probe.c_str(), "wb"));
    const bool opened = file != nullptr;
    const bool written = opened && std::fputc(0, file.get()) != EOF;
    const bool closed = opened && std::fclose(file.release()) == 0;
    if (opened)
        std::remove(probe.c_str());
    if (!written || !closed)
        engine::log("Chat history: %s cannot be written; the logs of this session will not be kept",
                    FolderPath(_folder).c_str());
    return written && closed;
}

void ChatHistory::Append(int32_t channel, Line line)
{
    const size_t index = static_cast<size_t>(channel);
    std::deque<Line>& lines = _channels[index];
    // The channel is not checked here; AddLine checks it first.
    lines.push_back(std::move(line));
    ++_added[index];
    while (lines.size() > kLineLimit)
        lines.pop_front();
    // The cap keeps the tail range inside the deque. Example: 999 lines, all of them added; one
    // more makes 1000, the oldest drops, and the count is capped back at 999.
    _added[index] = std::min(_added[index], lines.size());
    GetScreenSet().HistoryChatAddLine(lines.back().text, channel, lines.back().separator);
}

bool ChatHistory::RemoveLine(int32_t channel, int32_t position)
{
    if (!ValidChannel(channel))
        return false;
    const size_t index = static_cast<size_t>(channel);
    std::deque<Line>& lines = _channels[index];
    // Example: with 10 lines and 3 added, positions 0 to 6 came from the log and are recorded for
    // removal, while 7 to 9 only lower the count.
    if (position < 0 || static_cast<size_t>(position) >= lines.size())
        return false;
    // The lines before this run's own came from the log.
    if (static_cast<size_t>(position) < lines.size() - _added[index])
        _removed[index].push_back(lines[static_cast<size_t>(position)]);
    else
        --_added[index];
    lines.erase(lines.begin() + position);
    return true;
}

void ChatHistory::ClearChannel(int32_t channel)
{
    if (!ValidChannel(channel))
        return;
    const size_t index = static_cast<size_t>(channel);
    std::deque<Line>& lines = _channels[index];
    // Only the log's lines are recorded as removed; the tail lines of this run were never written,
    // so resetting the count is enough.
    _removed[index].insert(_removed[index].end(), lines.begin(),
                           lines.end() - static_cast<std::ptrdiff_t>(_added[index]));
    _added[index] = 0;
    lines.clear();
}

std::string ChatHistory::AddLine(const std::string& text, int32_t channel)
{
    if (!ValidChannel(channel))
        return std::string();
    const LocalDateTime now = GetLocalDateTime();
    char stamp[kStampBytes];
    // Channel 0 gets neither separators nor a time prefix.
    if (channel != 0) {
        const int day = DayOfYear(now);
        int32_t& lastDay = _separatorDay[static_cast<size_t>(channel)];
        // _separatorDay starts at -1, so each channel's first line of a run gets a separator, as
        // does the first line of a new day of the year.
        if (lastDay != day) {
            lastDay = day;
            std::snprintf(stamp, sizeof stamp, "----------------------------  %4d.%02d.%02d", now.year, now.month,
                          now.day);
            Append(channel, {stamp, 1});
        }
        std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d  ", now.hour, now.minute, now.second);
        Append(channel, {stamp + text, 0});
    } else {
        Append(channel, {text, 0});
    }
    // The stored text, time prefix included.
    return _channels[static_cast<size_t>(channel)].back().text;
}

void ChatHistory::FillList(DialogList* list, int32_t channel) const
{
    if (!list)
        return;
    list->Clear();
    int32_t position = 0;
    for (const Line& line : GetLines(channel))
        list->AddRow(line.text, position++, true, line.separator);
}
