#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class DialogList;

// The account's chat logs: per channel 0 to 11 the lines of the chat with
// their local time, and a dated separator line for each new day, kept in
// "Data/<account>/ch_<channel>.log" under the writable folder. A log is a
// sequence of records: a separator-flag byte (1 separator, 0 line), a
// 4-byte little-endian length and that many bytes of UTF-8 text. Main
// thread only.
class ChatHistory {
public:
    static constexpr int32_t kChannels = 12;
    static constexpr size_t kLineLimit = 999;
    // Lines are read into a buffer this big: a record of this length or
    // more is not a line.
    static constexpr size_t kTextBuffer = 16384;

    struct Line {
        std::string text;
        uint8_t separator = 0;

        bool operator==(const Line&) const = default;
    };

    ChatHistory() = default;
    ChatHistory(const ChatHistory&) = delete;
    ChatHistory& operator=(const ChatHistory&) = delete;

    // Saves the open logs, then loads the account's (the lines in memory
    // stay when it is the open account).
    void Open(const std::string& accountFolder, const std::string& displayName);
    // Writes every channel's log of the open account; nothing when none is
    // open. A log that another client of the account wrote since this one
    // read or wrote it keeps that client's lines: this run's removals are
    // made in it and this run's new lines appended (and the channel shows
    // the result). Each log is written beside it and renamed over it, so a
    // failed save leaves the old log whole; a log that cannot be written is
    // skipped with a log line, and the answer is false.
    bool Save();
    // Whether the open account's logs can be written now (a folder that
    // cannot be made, or a full or read-only disk, cannot): the folders are
    // made and a file of one byte is written beside the logs and removed.
    bool CanSave() const;
    // Appends a line stamped with the local time (channel 0 keeps the text
    // as it is), after a dated separator when the channel's day changed;
    // the stored text. Nothing for a channel outside 0 to 11.
    std::string AddLine(const std::string& text, int32_t channel);
    // The channel's lines as rows of the list, oldest first: the value is
    // the position, the prototype number the separator flag.
    void FillList(DialogList* list, int32_t channel) const;
    // Removes the line at a position of the channel (0 the oldest); false
    // for a channel or a position out of range. The logs save the change.
    bool RemoveLine(int32_t channel, int32_t position);
    // Removes every line of the channel.
    void ClearChannel(int32_t channel);

    // The path of a channel's log of an account.
    static std::string LogPath(const std::string& accountFolder, int32_t channel);

    const std::string& GetAccountFolder() const { return _folder; }
    const std::string& GetDisplayName() const { return _displayName; }
    // Empty for a channel outside 0 to 11.
    const std::deque<Line>& GetLines(int32_t channel) const;

private:
    static constexpr std::array<int32_t, kChannels> MakeNoDays()
    {
        std::array<int32_t, kChannels> days{};
        days.fill(-1);
        return days;
    }
    void Append(int32_t channel, Line line);
    void Load(int32_t channel);
    bool SaveChannel(int32_t channel);
    static std::deque<Line> ReadLog(const std::string& path);

    std::string _folder;
    std::string _displayName;
    std::array<std::deque<Line>, kChannels> _channels;
    // What each log held, as read back, when this run last read or wrote
    // it; the lines at the end of a channel added since; and the lines of
    // the log removed since.
    std::array<std::deque<Line>, kChannels> _logged;
    std::array<size_t, kChannels> _added{};
    std::array<std::vector<Line>, kChannels> _removed;
    // The local day of the year (0 for 1 January) of each channel's last
    // separator; -1 none yet, so that the first line of a run is dated on
    // 1 January too.
    std::array<int32_t, kChannels> _separatorDay = MakeNoDays();
};
