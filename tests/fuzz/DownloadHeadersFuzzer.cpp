// What an update server answers the downloader: a loopback server replies
// to the header request with the input's first part and to the content
// request with its second (see FuzzParts.h), whatever was asked, and the
// third part is a temporary file an earlier run left, so that announced
// ranges and lengths meet a file to continue.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"
#include "tests/support/LoopbackListener.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/Downloader.h"
#include "engine/platform/FileUtils.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

using namespace engine;

namespace {

constexpr auto kDeadline = std::chrono::seconds(8);

// Answers the n-th request of an input with its n-th reply, then closes.
class Replies {
public:
    Replies()
    {
        _listener.start([this](int fd) { answer(fd); });
    }
    ~Replies() { _listener.stop(); }

    int port() const { return _listener.port(); }

    void set(std::string header, std::string content)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _replies[0] = std::move(header);
        _replies[1] = std::move(content);
        _next = 0;
    }

private:
    void answer(int fd)
    {
        // The request up to its empty line; what it asks does not matter.
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            reply = _replies[_next < 2 ? _next : 1];
            ++_next;
        }
        testing::sendAll(fd, reply.data(), reply.size());
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    testing::LoopbackListener _listener;
    std::mutex _mutex;
    std::string _replies[2];
    size_t _next = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static Replies replies;
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 3);
    replies.set(std::string(parts[0]), std::string(parts[1]));
    const std::string target = fuzz::scratchFolder() + "download/file.bin";
    FileUtils* files = FileUtils::getInstance();
    files->removeDirectory(fuzz::scratchFolder() + "download/");
    if (!parts[2].empty())
        fuzz::writeScratchFile("download/file.bin.tmp", reinterpret_cast<const uint8_t*>(parts[2].data()),
                               parts[2].size());

    bool finished = false;
    {
        network::Downloader downloader;
        downloader.onFileTaskSuccess = [&](const network::DownloadTask&) { finished = true; };
        downloader.onTaskError = [&](const network::DownloadTask&, int, int, const std::string&) { finished = true; };
        downloader.createDownloadFileTask("http://127.0.0.1:" + std::to_string(replies.port()) + "/file.bin", target,
                                          "file");
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!finished && std::chrono::steady_clock::now() < end) {
            scheduler->update(0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    files->removeDirectory(fuzz::scratchFolder() + "download/");
    return 0;
}
