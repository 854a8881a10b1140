// The debugger flag is read once when a process starts, so each case runs
// the probe as a process of its own: once as it is, once traced by this
// test as a debugger traces it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct UploadProbeResult {
    std::string output;
    int exitCode = -1;
};

// The probe's environment: ours, with the leak check off, which cannot run
// in a process that something else traces.
std::vector<std::string> uploadProbeEnvironment()
{
    std::vector<std::string> entries;
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) == 0)
            asan = std::string(*entry) + ":detect_leaks=0";
        else
            entries.emplace_back(*entry);
    }
    entries.push_back(asan);
    return entries;
}

UploadProbeResult runUploadProbe(bool traced)
{
    UploadProbeResult result;
    // Everything the child needs is made before the fork: it only calls
    // what is safe between fork and exec.
    const std::vector<std::string> environment = uploadProbeEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(UPLOAD_MODE_PROBE_PATH), nullptr};
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return result;

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return result;
    }
    // The tracer's part: the child stops at its exec and at every signal;
    // each goes on as it would untraced.
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, 0) < 0)
            break;
        if (!WIFSTOPPED(status))
            break;
        const intptr_t signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
    }
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace

TEST(RendererUploadMode, ATracedProcessUploadsIntoItsBuffersAndAnUntracedOneReplacesThem)
{
    const struct {
        bool traced;
        const char* expected;
    } cases[] = {
        {false, "debugger 0 sub-data 0 data 1 red 255\n"},
        {true, "debugger 1 sub-data 1 data 0 red 255\n"},
    };
    for (const auto& c : cases) {
        const UploadProbeResult probe = runUploadProbe(c.traced);
        EXPECT_EQ(probe.exitCode, 0) << "traced " << c.traced;
        EXPECT_EQ(probe.output, c.expected) << "traced " << c.traced;
    }
}
