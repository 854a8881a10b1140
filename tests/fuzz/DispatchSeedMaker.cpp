// Writes the seed corpus of the dispatch target, one file per update message
// of the scripted server, and its regression inputs. Run it from the
// repository root only to change them:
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
    // A party list announcing 0xFFFFFFFF entries in a message of six bytes.
    const std::filesystem::path regressions = "tests/fuzz/regressions/message_dispatch";
    std::filesystem::create_directories(regressions);
    const char hugeCount[] = {0x7C, 0x7F, char(0xFF), char(0xFF), char(0xFF), char(0x80)};
    std::ofstream(regressions / "124-announces-ffffffff.bin", std::ios::binary).write(hugeCount, sizeof hugeCount);
    std::printf("wrote %d seeds and 1 regression input\n", written);
    return 0;
}
