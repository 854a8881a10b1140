#pragma once

#include <string>

// Resource names of the game's data files resolve through the engine's
// search paths; these helpers are the game's one way to do it.

// An absolute name comes back unchanged; a relative one as the full path the
// file utilities find for it, empty when the file is found nowhere.
std::string GetFullPath(const std::string& name);

// The whole text of the file found for the name; empty when it is missing.
std::string ReadTextFile(const std::string& name);

// Switches the file utilities' missing-file notices off for a look-up that
// may legitimately miss, and restores the earlier setting when it ends.
class PopupNoticeGuard {
public:
    PopupNoticeGuard();
    ~PopupNoticeGuard();

    PopupNoticeGuard(const PopupNoticeGuard&) = delete;
    PopupNoticeGuard& operator=(const PopupNoticeGuard&) = delete;

private:
    bool _previous;
};
