// Writes the seed corpus of the dispatch target, one file per update message
// of the scripted server, and its regression inputs. Run it from the
// repository root only to change them:
//   cmake --build build/test --target fuzz_dispatch_seed_maker
//   build/test/tests/fuzz/fuzz_dispatch_seed_maker

#include "tests/support/ServerMessageScript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    // The same messages as sequences of eight, each after its 16-bit
    // little-endian length, for the sequence target.
    const std::filesystem::path sequences = "tests/fuzz/corpus/message_sequence";
    std::filesystem::create_directories(sequences);
    const std::vector<game::testing::MessageBytes> updates = game::testing::UpdateMessages();
    for (size_t first = 0; first < updates.size(); first += 8) {
        std::string sequence;
        for (size_t i = first; i < updates.size() && i < first + 8; ++i) {
            sequence += static_cast<char>(updates[i].size() & 0xFF);
            sequence += static_cast<char>((updates[i].size() >> 8) & 0xFF);
            sequence.append(updates[i].begin(), updates[i].end());
        }
        char name[48];
        std::snprintf(name, sizeof name, "sequence-%02zu.bin", first / 8);
        std::ofstream(sequences / name, std::ios::binary).write(sequence.data(), static_cast<std::streamsize>(sequence.size()));
    }
    // A party list announcing 0xFFFFFFFF entries in a message of six bytes.
    const std::filesystem::path regressions = "tests/fuzz/regressions/message_dispatch";
    std::filesystem::create_directories(regressions);
    const char hugeCount[] = {0x7C, 0x7F, char(0xFF), char(0xFF), char(0xFF), char(0x80)};
    std::ofstream(regressions / "124-announces-ffffffff.bin", std::ios::binary).write(hugeCount, sizeof hugeCount);
    // A clan of the highest id in a message of a few bytes.
    netkit::BitStream farClan;
    ClanOuterMessage outer;
    outer.clanId = ClanTable::kMaxClanId;
    outer.name = "Far";
    outer.Write(farClan);
    const game::testing::MessageBytes far = game::testing::BytesOf(farClan);
    std::ofstream(regressions / "134-clan-id-1000000.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(far.data()), static_cast<std::streamsize>(far.size()));
    std::printf("wrote %d seeds and 2 regression inputs\n", written);
    return 0;
}
