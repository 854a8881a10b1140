// Writes the seed corpus of the dispatch target: one file per update message
// of the scripted server. Run it from the repository root only to change
// them:
//   cmake --build build/test --target fuzz_dispatch_seed_maker
//   build/test/tests/fuzz/fuzz_dispatch_seed_maker

#include "tests/support/ServerMessageScript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main()
{
    const std::filesystem::path folder = "tests/fuzz/corpus/message_dispatch";
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const game::testing::MessageBytes& message : game::testing::UpdateMessages()) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d-%02d.bin", message[0], written);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
        ++written;
    }
    std::printf("wrote %d seeds\n", written);
    return 0;
}
