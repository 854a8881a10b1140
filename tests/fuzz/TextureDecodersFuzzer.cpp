// The software texture decoders. Five header bytes pick the decoder (and
// its kind) and the size, up to 128 x 128; the rest are the blocks, cut to
// the exact length the decoder reads for that size, so that any read past
// it shows. Inputs too short for their size are skipped.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/renderer/AtitcDecoder.h"
#include "engine/renderer/Etc1Decoder.h"
#include "engine/renderer/PvrtcDecoder.h"
#include "engine/renderer/S3tcDecoder.h"

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

constexpr size_t kHeaderBytes = 5;
constexpr int kMaxSide = 128;

size_t blockBytes(int width, int height, size_t perBlock)
{
    return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * perBlock;
}

// PVRTC reads one word per block over a grid of at least 2 x 2 blocks.
size_t pvrtcBytes(int width, int height, bool is2bpp)
{
    const int blockWidth = is2bpp ? 8 : 4;
    return static_cast<size_t>(std::max(width / blockWidth, 2)) * static_cast<size_t>(std::max(height / 4, 2)) * 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return 0;
    const int choice = data[0] % 9;
    const int width = 1 + (data[1] | data[2] << 8) % kMaxSide;
    const int height = 1 + (data[3] | data[4] << 8) % kMaxSide;
    const uint8_t* blocks = data + kHeaderBytes;
    const size_t available = size - kHeaderBytes;
    const int kinds[] = {1, 3, 5};

    size_t needed = 0;
    switch (choice) {
    case 0:
        needed = blockBytes(width, height, 8);
        break;
    case 1:
    case 2:
        needed = pvrtcBytes(width, height, choice == 1);
        break;
    default:
        needed = blockBytes(width, height, kinds[(choice - 3) % 3] == 1 ? 8 : 16);
        break;
    }
    if (available < needed)
        return 0;
    // Exactly as long as the decoder may read.
    const std::vector<uint8_t> in(blocks, blocks + needed);

    if (choice == 0) {
        std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
        etc1DecodeImage(in.data(), out.data(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                        static_cast<unsigned>(width) * 3);
        return 0;
    }
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    if (choice <= 2)
        pvrtcDecompress(in.data(), choice == 1, width, height, out.data());
    else if (choice <= 5)
        s3tcDecode(in.data(), out.data(), width, height, kinds[choice - 3]);
    else
        atitcDecode(in.data(), out.data(), width, height, kinds[choice - 6]);
    return 0;
}
