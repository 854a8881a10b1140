// Chat history files: the input is the log of channel 1 of an account's
// folder, opened as a login opens it; a line is added and one removed, the
// logs are saved and read back.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/platform/FileUtils.h"
#include "game/ui/ChatHistory.h"

#include <cstdio>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    FileUtils* files = FileUtils::getInstance();
    const std::string log = ChatHistory::LogPath("account", 1);
    files->createDirectory(log.substr(0, log.find_last_of('/')));
    std::FILE* file = std::fopen(log.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        ChatHistory history;
        history.Open("account", "Pilot");
        history.AddLine("hello", 1);
        history.RemoveLine(1, 0);
        // Another account's folder saves these logs, and coming back reads
        // them again.
        history.Open("other", "Pilot");
        history.Open("account", "Pilot");
    }
    files->removeDirectory(fuzz::scratchFolder() + "Data/");
    return 0;
}
