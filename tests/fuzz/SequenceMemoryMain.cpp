// Measures whether the message target's memory stays flat: sequences of
// random messages (the dispatch seeds with a few bytes changed, cut short,
// or bytes at random) go through the message target's entry point; after a
// warm-up the resident size is taken, and again after the measured
// messages. Fails when they added 64 MB or more.
//
//   fuzz_sequence_memory <seed folder> [messages] [warm-up messages] [seed]

#include "tests/fuzz/FuzzEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads the second field of /proc/self/statm, the resident page count, and multiplies it by the
// page size. If the file cannot be read, both fields stay 0 and the result is 0.
size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

std::vector<std::string> readSeeds(const std::filesystem::path& folder)
{
    std::vector<std::string> seeds;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder yield no seeds instead of
    // throwing, and main then exits with 2.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream stream(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (!bytes.empty())
            seeds.push_back(std::move(bytes));
    }
    // Sorting makes the seed order independent of the directory listing order, so a given random
    // seed always replays the same messages.
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// Both the mutation choices and the byte values come from one generator. next() needs at least one
// non-empty seed, since it takes the seed count and the message size modulo.
struct Messages {
    std::vector<std::string> seeds;
    std::mt19937 random;

    std::string next()
    {
        std::string message;
        // One message in eight is 1 to 64 random bytes; the rest are seeds with 0 to 4 bytes
        // overwritten, and one in four of those is cut to a length from 1 up to its full size.
        if (random() % 8 == 0) {
            message.resize(1 + random() % 64);
            for (char& c : message)
                c = static_cast<char>(random());
            return message;
        }
        message = seeds[random() % seeds.size()];
        for (unsigned changes = random() % 5; changes > 0; --changes)
            message[random() % message.size()] = static_cast<char>(random());
        if (random() % 4 == 0)
            message.resize(1 + random() % message.size());
        return message;
    }
};

// Sends messages in inputs of 1 to 16 messages each.
void send(Messages& messages, size_t count)
{
    std::string input;
    while (count > 0) {
        input.clear();
        // Each input takes the smaller of the remaining count and a random 1 to 16, so count
        // reaches exactly zero.
        for (size_t k = std::min<size_t>(count, 1 + messages.random() % 16); k > 0; --k, --count) {
            const std::string message = messages.next();
            // Each message is prefixed by its length, low byte first: a 300-byte message gets
            // 0x2C, 0x01.
            input.push_back(static_cast<char>(message.size() & 0xFF));
            input.push_back(static_cast<char>(message.size() >> 8));
            input += message;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder> [messages] [warm-up messages] [seed]\n", argv[0]);
        return 2;
    }
    const size_t measured = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;
    const size_t warmUp = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 10000;
    // Without a fourth argument the generator seed is 1, so default runs repeat exactly.
    Messages messages{readSeeds(argv[1]), std::mt19937(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1)};
    if (messages.seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }

    send(messages, warmUp);
    const size_t before = residentBytes();
    std::printf("after %zu warm-up messages: %zu MB resident\n", warmUp, before >> 20);
    // The measured messages go out in tenths, each followed by a progress line. For 25 messages
    // the step is 2, giving twelve sends of 2 and a final send of 1.
    const size_t step = std::max<size_t>(measured / 10, 1);
    for (size_t done = 0; done < measured; done += step) {
        send(messages, std::min(step, measured - done));
        std::printf("  +%zu messages: %zu MB\n", std::min(done + step, measured), residentBytes() >> 20);
        std::fflush(stdout);
    }
    const size_t after = residentBytes();
    // The difference is signed because the resident size can shrink; dividing by 2^20 truncates
    // toward zero.
    const long long added = static_cast<long long>(after) - static_cast<long long>(before);
    std::printf("%zu messages added %lld MB (%zu MB -> %zu MB)\n", measured, added / (1 << 20), before >> 20,
                after >> 20);
    return added < 64ll * 1024 * 1024 ? 0 : 1;
}
