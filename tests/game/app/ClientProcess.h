#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace game::testing {

// Generous: only a hung program runs into it.
constexpr std::chrono::seconds kProgramDeadline(60);

// Runs the built client, or a copy of it, as a program of its own on the
// test's display and treats its window as a window manager would.
class ClientProcess {
public:
    // The test's environment with the GL driver preloaded (see the .cpp)
    // and the given "NAME=value" entries in place of their namesakes.
    static std::vector<std::string> environment(const std::vector<std::string>& overrides = {});

    // Starts the program with the arguments in the folder (empty: the
    // test's own), its output appended to outputFile (empty: the test's).
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& folder = {},
               const std::string& outputFile = {});
    // Takes over a process the test did not start itself (one left to it as
    // the subreaper).
    void adopt(pid_t pid) { _pid = pid; }

    pid_t pid() const { return _pid; }
    // False when the program ended first or no window appeared in time.
    // The window is the one of the owner process when it is given (a program
    // the started one started in turn).
    bool waitForWindow(pid_t owner = -1);
    unsigned long window() const { return _window; }
    // What the window manager's close button sends.
    bool requestClose();
    // The exit status, or -1 when the program did not end normally in time
    // (it is then killed).
    int waitForExit();

    // Kills a program that still runs.
    ~ClientProcess();

private:
    pid_t _pid = -1;
    unsigned long _window = 0;
    bool _ended = false;
};

// Where the player's pointer goes in the client's window of the shipped size
// (1024 x 768): the start menu's "Play", the login panel's two fields (the
// login field's white top line marks the panel in place), the first row of
// the hero list.
namespace shipped_window {
constexpr int kPlayX = 512;
constexpr int kPlayY = 686;
constexpr int kLoginX = 525;
constexpr int kLoginY = 422;
constexpr int kLoginLineY = 406;
constexpr int kPasswordY = 473;
constexpr int kHeroX = 500;
constexpr int kHeroY = 406;
} // namespace shipped_window

// True when a display can be opened.
bool HasDisplay();

// A child of this process (one adopted as the subreaper), or of the given
// parent, started as the program at this path; -1 when none shows up in
// time.
pid_t WaitForChildRunning(const std::string& program, pid_t parent = -1);

// Kills every child of this process started as a program of the folder,
// and then those that a killed one leaves to this process as the
// subreaper, until none is left.
void EndChildrenStartedFrom(const std::string& folder);

} // namespace game::testing
