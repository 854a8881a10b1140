#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace engine::testing {

// Starts a program in the folder with the test's environment, less the
// variables named in `removed` (as "NAME=") and plus `added`
// ("NAME=value"); its standard output and error are appended to the output
// file. Its process identifier, or -1 when it could not start; the caller
// waits for it.
inline pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& folder, const std::string& outputFile,
                          const std::vector<std::string>& removed = {}, const std::vector<std::string>& added = {})
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool keep = true;
        for (const std::string& name : removed)
            keep = keep && variable.rfind(name, 0) != 0;
        if (keep)
            env.push_back(variable);
    }
    env.insert(env.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& variable : env)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> copies = arguments;
    copies.insert(copies.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The status waitpid gives for the program once it changes as the options
// ask (0: once it ends), or -1.
inline int waitForProgram(pid_t pid, int options = 0)
{
    int status = 0;
    while (waitpid(pid, &status, options) != pid) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// Runs a program as startProgram does, to its end. The status waitpid
// gives (WIFSIGNALED tells a killed one), or -1 when it could not start.
inline int runProgramStatus(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::string& outputFile,
                            const std::vector<std::string>& removed = {}, const std::vector<std::string>& added = {})
{
    const pid_t pid = startProgram(program, arguments, folder, outputFile, removed, added);
    return pid < 0 ? -1 : waitForProgram(pid);
}

// runProgramStatus's exit status, or -1 when it did not exit.
inline int runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const std::string& outputFile,
                      const std::vector<std::string>& removed = {}, const std::vector<std::string>& added = {})
{
    const int status = runProgramStatus(program, arguments, folder, outputFile, removed, added);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace engine::testing
