#include "game/client/ClientConfig.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"
#include "tests/support/WaitFor.h"

#include "engine/platform/FileUtils.h"

#include "netkit/BitStream.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/PeerInterface.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using engine::testing::processStatusKb;
using engine::testing::readFile;

// Generous: only a server that does not do its part runs into it.
constexpr auto kSampleServerDeadline = std::chrono::seconds(120);

bool WaitForServer(const std::function<bool()>& done)
{
    return engine::testing::waitPolling(done, kSampleServerDeadline);
}

// The sample server program on a free port, its output in a file; stopped
// as Ctrl-C stops it.
class SampleServerProgram {
public:
    explicit SampleServerProgram(const std::string& output)
        : _output(output)
    {
        // Freed blocks go back to the heap at once, so that the process's
        // size shows what the server keeps, not the sanitizer's quarantine.
        std::vector<std::string> variables;
        std::string asan = "ASAN_OPTIONS=quarantine_size_mb=0";
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
                asan = variable + ":quarantine_size_mb=0";
            else
                variables.push_back(variable);
        }
        variables.push_back(asan);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {KORVANT_SAMPLE_SERVER_PATH, "--resources", KORVANT_RESOURCES};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SampleServerProgram() { stop(); }

    pid_t pid() const { return _pid; }
    // The port it listens on, 0 until it says.
    uint16_t port() const
    {
        std::smatch found;
        const std::string said = readFile(_output);
        if (!std::regex_search(said, found, std::regex("listening 127\\.0\\.0\\.1:([0-9]+)")))
            return 0;
        return static_cast<uint16_t>(std::stoi(found[1]));
    }
    // Its exit status after SIGINT, -1 when it did not end normally.
    int stop()
    {
        if (_pid <= 0)
            return -1;
        kill(_pid, SIGINT);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string _output;
    pid_t _pid = -1;
};

// How many lines of the text begin with the prefix, and the counts that
// follow the other prefix summed.
size_t CountServerLines(const std::string& text, const std::string& prefix)
{
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

size_t SumServerCounts(const std::string& text, const std::string& prefix)
{
    size_t sum = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0)
            sum += std::strtoul(line.c_str() + prefix.size(), nullptr, 10);
    }
    return sum;
}

// The sample server program with one client connected to it, which sends
// it messages it only prints.
class FloodedServer {
public:
    static constexpr uint8_t kFloodId = 240;

    FloodedServer()
        : _server(_folder.path() + "server.txt")
    {
    }

    // False, with the reason added to the test's output, when the server
    // does not start or take the client.
    bool start()
    {
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        ClientConfig config;
        if (!ReadClientConfig(config) || _server.pid() <= 0)
            return false;
        if (!WaitForServer([&] { return _server.port() != 0; })) {
            ADD_FAILURE() << output();
            return false;
        }
        if (_client.Startup(1, netkit::SocketDescriptor()) != netkit::STARTED
            || _client.Connect("127.0.0.1", _server.port(), config.connectionPassword.data(),
                               static_cast<int>(config.connectionPassword.size()), 0, 12, 500)
                   != netkit::CONNECTION_ATTEMPT_STARTED)
            return false;
        if (!WaitForServer([&] { return CountServerLines(output(), "connected ") == 1; })) {
            ADD_FAILURE() << output();
            return false;
        }
        return true;
    }

    // Sends `count` messages of the flood's id with a body of `bodyBytes`;
    // true once `total` messages, these among them, are printed or counted
    // as not recorded.
    bool flood(size_t count, size_t bodyBytes, size_t total)
    {
        netkit::BitStream message;
        message.Write(kFloodId);
        const std::string body(bodyBytes, 'x');
        message.Write(body.data(), static_cast<uint32_t>(body.size()));
        for (size_t i = 0; i < count; ++i) {
            if (_client.Send(&message, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                             netkit::UNASSIGNED_SYSTEM_ADDRESS, true)
                == 0)
                return false;
        }
        const std::string printed = "message " + std::to_string(kFloodId);
        return WaitForServer([&] {
            // Its answers (the server text) are not needed.
            while (netkit::Packet* packet = _client.Receive())
                _client.DeallocatePacket(packet);
            const std::string said = output();
            return CountServerLines(said, printed) + SumServerCounts(said, "not recorded ") >= total;
        });
    }

    long residentKb() const { return processStatusKb(_server.pid(), "VmRSS"); }
    std::string output() const { return readFile(_folder.path() + "server.txt"); }

    // Ends the client, then the server as Ctrl-C ends it: true when it
    // stopped cleanly and said so last.
    bool stop()
    {
        _client.Shutdown(300);
        if (_server.stop() != 0)
            return false;
        const std::string said = output();
        return said.substr(said.rfind('\n', said.size() - 2) + 1) == "stopped\n";
    }

private:
    engine::testing::TempDir _folder;
    SampleServerProgram _server;
    netkit::PeerInterface _client;
};

} // namespace

// A client floods the sample server with messages it only prints. It used
// to keep every message it received and to copy the whole record every
// 50 ms: the more messages, the more memory and time, for ever. The first
// flood brings its heap to its working size (the messages pass through the
// network's queues too); a second may not add to it.
TEST(SampleServer, AFloodOfMessagesCostsItNoMoreThanItsRecordsLimit)
{
    constexpr size_t kFlood = 100000;
    constexpr long kAllowedKb = 16 * 1024;

    FloodedServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.flood(kFlood, 63, kFlood));
    const long first = server.residentKb();
    ASSERT_TRUE(server.flood(kFlood, 63, 2 * kFlood));
    const long second = server.residentKb();
    std::printf("Sample server RSS after the first flood %ld kB, after the second %ld kB\n", first, second);
    EXPECT_LT(second, first + kAllowedKb);
    EXPECT_TRUE(server.stop()) << server.output();
}

// Few but large messages: the record is bounded by its bytes as well (8 MiB
// at most), where a bound by count alone kept every one of them.
TEST(SampleServer, LargeMessagesCostItNoMoreThanItsRecordsBytes)
{
    constexpr size_t kMessages = 48;
    constexpr size_t kMessageBytes = 1 << 20;
    constexpr long kAllowedKb = 24 * 1024;

    FloodedServer server;
    ASSERT_TRUE(server.start());
    const long before = server.residentKb();
    ASSERT_TRUE(server.flood(kMessages, kMessageBytes, kMessages));
    const long after = server.residentKb();
    std::printf("Sample server RSS before %ld kB, after %zu messages of %zu bytes %ld kB\n", before, kMessages,
                kMessageBytes, after);
    EXPECT_LT(after, before + kAllowedKb);
    EXPECT_TRUE(server.stop()) << server.output();
}
