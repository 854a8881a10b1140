#include "game/ui/ChatHistory.h"

#include "game/base/LocalDateTime.h"
#include "game/ui/DialogList.h"
#include "game/ui/ScreenSet.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <memory>

namespace {

// A flag byte that stands for no record: the reader skips it.
constexpr int kNoRecordFlag = 0xFF;
constexpr size_t kStampBytes = 64;
// A log is written beside itself under this suffix, then renamed over it.
constexpr char kChatLogTemporarySuffix[] = ".tmp";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 0 for 1 January.
int DayOfYear(const LocalDateTime& date)
{
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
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

std::string FolderPath(const std::string& accountFolder)
{
    return engine::FileUtils::getInstance()->getWritablePath() + "Data/" + accountFolder + "/";
}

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

std::string ChatHistory::LogPath(const std::string& accountFolder, int32_t channel)
{
    return FolderPath(accountFolder) + "ch_" + std::to_string(channel) + ".log";
}

const std::deque<ChatHistory::Line>& ChatHistory::GetLines(int32_t channel) const
{
    static const std::deque<Line> kNone;
    return ValidChannel(channel) ? _channels[static_cast<size_t>(channel)] : kNone;
}

void ChatHistory::Open(const std::string& accountFolder, const std::string& displayName)
{
    if (!_folder.empty())
        Save();
    _displayName = displayName;
    if (accountFolder == _folder)
        return;
    _folder = accountFolder;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        Load(channel);
}

void ChatHistory::Load(int32_t channel)
{
    std::deque<Line>& lines = _channels[static_cast<size_t>(channel)];
    lines.clear();
    if (_folder.empty())
        return;
    // Read only: a log is rewritten by Save alone.
    const std::string path = engine::FileUtils::getInstance()->getSuitableFOpen(LogPath(_folder, channel));
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return;
    std::string text;
    for (;;) {
        const int flag = std::fgetc(file.get());
        if (flag == EOF)
            break;
        if (flag == kNoRecordFlag)
            continue;
        unsigned char head[4];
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
    while (lines.size() > kLineLimit)
        lines.pop_front();
}

bool ChatHistory::Save() const
{
    if (_folder.empty())
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = FolderPath(_folder);
    files->createDirectory(files->getWritablePath() + "Data/");
    files->createDirectory(folder);
    bool saved = true;
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        const std::string log = files->getSuitableFOpen(LogPath(_folder, channel));
        const std::string temporary = log + kChatLogTemporarySuffix;
        File file(std::fopen(temporary.c_str(), "wb"));
        const bool opened = file != nullptr;
        bool written = opened;
        for (const Line& line : _channels[static_cast<size_t>(channel)])
            written = written && WriteRecord(file.get(), line);
        if (opened)
            written = std::fclose(file.release()) == 0 && written;
        if (!written || std::rename(temporary.c_str(), log.c_str()) != 0) {
            if (opened)
                std::remove(temporary.c_str());
            engine::log("Chat history: %s cannot be written; the channel's log stays as it was", log.c_str());
            saved = false;
        }
    }
    return saved;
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
    std::deque<Line>& lines = _channels[static_cast<size_t>(channel)];
    lines.push_back(std::move(line));
    while (lines.size() > kLineLimit)
        lines.pop_front();
    GetScreenSet().HistoryChatAddLine(lines.back().text, channel, lines.back().separator);
}

bool ChatHistory::RemoveLine(int32_t channel, int32_t position)
{
    if (!ValidChannel(channel))
        return false;
    std::deque<Line>& lines = _channels[static_cast<size_t>(channel)];
    if (position < 0 || static_cast<size_t>(position) >= lines.size())
        return false;
    lines.erase(lines.begin() + position);
    return true;
}

void ChatHistory::ClearChannel(int32_t channel)
{
    if (ValidChannel(channel))
        _channels[static_cast<size_t>(channel)].clear();
}

std::string ChatHistory::AddLine(const std::string& text, int32_t channel)
{
    if (!ValidChannel(channel))
        return std::string();
    const LocalDateTime now = GetLocalDateTime();
    char stamp[kStampBytes];
    if (channel != 0) {
        const int day = DayOfYear(now);
        int32_t& lastDay = _separatorDay[static_cast<size_t>(channel)];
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
