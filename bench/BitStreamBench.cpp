// Encodes and decodes messages shaped like the game's "robot walk" (104) and
// "ent changed" (103) through the bit stream and through a plain writer of
// the same fields at whole bytes, round by round in turns; prints the bit
// stream's time as a multiple of the plain writer's (the target is at most 4).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"

#include "netkit/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 7;
constexpr int kMessages = 256;

// The baseline: every field at a whole byte, in a growing buffer of its own.
class ByteWriter {
public:
    // The largest message fits without growing the buffer: the 103 message takes 63 bytes (a
    // 10-character name with a 4-byte length prefix, plus its fixed fields), and the 104 message
    // takes 10.
    ByteWriter() { _bytes.reserve(64); }

    void U8(uint8_t value) { _bytes.push_back(value); }
    // Fields are written big-endian: for example, 0x1234 becomes 0x12 then 0x34.
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value >> 8));
        U8(static_cast<uint8_t>(value));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value >> 16));
        U16(static_cast<uint16_t>(value));
    }
    void F32(float value)
    {
        // memcpy takes the float's bit pattern without breaking aliasing rules; F32 in ByteReader
        // reverses it.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Run(const std::string& text)
    {
        // A 4-byte length prefix comes before the raw characters, so the reader knows where the
        // name ends.
        U32(static_cast<uint32_t>(text.size()));
        _bytes.insert(_bytes.end(), text.begin(), text.end());
    }
    const std::vector<uint8_t>& Bytes() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// Reads a copy of the bytes, as a received stream holds one.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes)
        : _bytes(bytes)
    {
    }

    bool U8(uint8_t& value)
    {
        // A failed read leaves both value and _at unchanged.
        if (_at + 1 > _bytes.size())
            return false;
        value = _bytes[_at++];
        return true;
    }
    bool U16(uint16_t& value)
    {
        uint8_t high, low;
        // The whole width is checked first, so a short buffer fails before any byte is consumed
        // and _at never stops partway through a field.
        if (_at + 2 > _bytes.size() || !U8(high) || !U8(low))
            return false;
        value = static_cast<uint16_t>(high << 8 | low);
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint16_t high, low;
        if (_at + 4 > _bytes.size() || !U16(high) || !U16(low))
            return false;
        // high is widened before the shift; shifting a uint16_t by 16 would otherwise operate on a
        // promoted int.
        value = static_cast<uint32_t>(high) << 16 | low;
        return true;
    }
    bool F32(float& value)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Run(std::string& text)
    {
        uint32_t length;
        // Rejects a length larger than the bytes that remain, before any characters are read.
        if (!U32(length) || _at + length > _bytes.size())
            return false;
        text.assign(reinterpret_cast<const char*>(_bytes.data() + _at), length);
        _at += length;
        return true;
    }

private:
    std::vector<uint8_t> _bytes;
    size_t _at = 0;
};

// The fields of one message of each kind; values vary with the index.
struct Walk {
    uint32_t entity;
    uint8_t direction;
    uint32_t speed;
};

// Field order matches the initialiser in change, which is positional.
struct Change {
    uint32_t entity, mask1, mask2;
    std::string name;
    bool flag;
    uint32_t durability;
    uint16_t amount;
    float experienceRate, experience;
    uint8_t points;
    uint32_t money;
    uint16_t shield, armour;
    float speed, nationExperience;
    uint32_t baseValue;
};

Walk walk(int i)
{
    // For example, i = 10 gives entity 100010, direction 2 and speed 130. Directions 0 to 7 fit
    // the 4 bits that encodeBits writes.
    return {static_cast<uint32_t>(100000 + i), static_cast<uint8_t>(i % 8), static_cast<uint32_t>(120 + i % 40)};
}

Change change(int i)
{
    // i runs from 0 to 255, so the uint8_t and uint16_t casts hold it exactly. The name ranges
    // from "Robot-1000" to "Robot-1255" (always 10 characters), and flag is true for even i.
    return {static_cast<uint32_t>(100000 + i), 0x400C05D7u, 0x6u, "Robot-" + std::to_string(1000 + i), i % 2 == 0,
            static_cast<uint32_t>(250 + i), static_cast<uint16_t>(i), 1.5f, 1234.5f + i, static_cast<uint8_t>(i),
            static_cast<uint32_t>(50000 + 17 * i), 300, 410, 42.0f, 7.25f, static_cast<uint32_t>(i)};
}

void put(netkit::BitStream& s, uint8_t id)
{
    s.WriteBits(&id, 8);
}

netkit::BitStream encodeBits(const Walk& w)
{
    netkit::BitStream s;
    put(s, 104);
    s.WriteCompressed(w.entity);
    s.WriteBits(&w.direction, 4);
    s.WriteCompressed(w.speed);
    return s;
}

netkit::BitStream encodeBits(const Change& c)
{
    netkit::BitStream s;
    put(s, 103);
    s.WriteCompressed(c.entity);
    s.WriteCompressed(c.mask1);
    s.WriteCompressed(c.mask2);
    // The length goes first so the decoder can bound its buffer before reading the name's bytes.
    s.WriteCompressed(static_cast<uint32_t>(c.name.size()));
    s.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(c.name.data()), static_cast<uint32_t>(c.name.size()));
    s.Write(c.flag);
    s.WriteCompressed(c.durability);
    s.Write(c.amount);
    s.Write(c.experienceRate);
    s.Write(c.experience);
    s.WriteBits(&c.points, 8);
    s.WriteCompressed(c.money);
    s.Write(c.shield);
    s.Write(c.armour);
    s.Write(c.speed);
    s.Write(c.nationExperience);
    s.Write(c.baseValue);
    return s;
}

ByteWriter encodeBytes(const Walk& w)
{
    ByteWriter b;
    b.U8(104);
    b.U32(w.entity);
    b.U8(w.direction);
    b.U32(w.speed);
    return b;
}

ByteWriter encodeBytes(const Change& c)
{
    ByteWriter b;
    b.U8(103);
    b.U32(c.entity);
    b.U32(c.mask1);
    b.U32(c.mask2);
    b.Run(c.name);
    b.U8(c.flag ? 1 : 0);
    b.U32(c.durability);
    b.U16(c.amount);
    b.F32(c.experienceRate);
    b.F32(c.experience);
    b.U8(c.points);
    b.U32(c.money);
    b.U16(c.shield);
    b.U16(c.armour);
    b.F32(c.speed);
    b.F32(c.nationExperience);
    b.U32(c.baseValue);
    return b;
}

uint32_t decodeBits(netkit::BitStream& s, Walk& w)
{
    uint8_t id = 0;
    bool ok = s.ReadBits(&id, 8) && s.ReadCompressed(w.entity) && s.ReadBits(&w.direction, 4)
              && s.ReadCompressed(w.speed);
    // The sum is a check value that keeps the reads alive. 0 marks a failure; no decoded message
    // sums to 0 because entity is at least 100000.
    return ok ? w.entity + w.direction + w.speed : 0;
}

uint32_t decodeBits(netkit::BitStream& s, Change& c)
{
    uint8_t id = 0;
    uint32_t length = 0;
    bool ok = s.ReadBits(&id, 8) && s.ReadCompressed(c.entity) && s.ReadCompressed(c.mask1)
              && s.ReadCompressed(c.mask2) && s.ReadCompressed(length) && length <= 64;
    char name[64];
    // Short-circuits after an earlier failure, so no read goes past the limit.
    ok = ok && s.ReadAlignedBytes(reinterpret_cast<uint8_t*>(name), length);
    if (ok)
        c.name.assign(name, length);
    ok = ok && s.Read(c.flag) && s.ReadCompressed(c.durability) && s.Read(c.amount) && s.Read(c.experienceRate)
         && s.Read(c.experience) && s.ReadBits(&c.points, 8) && s.ReadCompressed(c.money) && s.Read(c.shield)
         && s.Read(c.armour) && s.Read(c.speed) && s.Read(c.nationExperience) && s.Read(c.baseValue);
    return ok ? c.entity + c.money + static_cast<uint32_t>(c.name.size()) : 0;
}

uint32_t decodeBytes(ByteReader& r, Walk& w)
{
    uint8_t id = 0;
    bool ok = r.U8(id) && r.U32(w.entity) && r.U8(w.direction) && r.U32(w.speed);
    return ok ? w.entity + w.direction + w.speed : 0;
}

uint32_t decodeBytes(ByteReader& r, Change& c)
{
    uint8_t id = 0, flag = 0;
    // Reads in exactly the order encodeBytes wrote; the first short field stops the chain.
    bool ok = r.U8(id) && r.U32(c.entity) && r.U32(c.mask1) && r.U32(c.mask2) && r.Run(c.name) && r.U8(flag)
              && r.U32(c.durability) && r.U16(c.amount) && r.F32(c.experienceRate) && r.F32(c.experience)
              && r.U8(c.points) && r.U32(c.money) && r.U16(c.shield) && r.U16(c.armour) && r.F32(c.speed)
              && r.F32(c.nationExperience) && r.U32(c.baseValue);
    c.flag = flag != 0;
    return ok ? c.entity + c.money + static_cast<uint32_t>(c.name.size()) : 0;
}

template <class Message>
std::vector<Message> messages(Message (*make)(int))
{
    std::vector<Message> all;
    // The same kMessages messages (i from 0 to 255) feed both sides, built outside any timed call.
    for (int i = 0; i < kMessages; ++i)
        all.push_back(make(i));
    return all;
}

// One round encodes every message; encode gives the finished bytes.
template <class Message, class Encode>
SideTime encodeAll(const std::vector<Message>& all, Encode encode)
{
    return timeWarmCall([&all, &encode] {
        for (const Message& message : all)
            encode(message);
        // Forces memory writes to be treated as observable, so the encodes cannot be removed as
        // unused.
        benchmark::ClobberMemory();
    });
}

// One round decodes every packet; decode answers a sum of the fields.
template <class Decode>
SideTime decodeAll(const std::vector<std::vector<uint8_t>>& packets, Decode decode)
{
    return timeWarmCall([&packets, &decode] {
        uint32_t sum = 0;
        for (const std::vector<uint8_t>& packet : packets)
            sum += decode(packet);
        // Keeps the sum, and with it every decode, from being optimised away.
        benchmark::DoNotOptimize(sum);
    });
}

// The bit stream's encoding in turns with the byte writer's.
template <class Message>
void encodePairs(benchmark::State& state, Message (*make)(int))
{
    const std::vector<Message> all = messages(make);
    runPairs(
        state,
        [&all] {
            return encodeAll(all, [](const Message& message) {
                // Each message gets a fresh stream, as each gets a fresh ByteWriter on the other
                // side, so both sides pay for allocation per message.
                const netkit::BitStream stream = encodeBits(message);
                benchmark::DoNotOptimize(stream.GetData());
            });
        },
        [&all] {
            return encodeAll(all, [](const Message& message) {
                const ByteWriter writer = encodeBytes(message);
                benchmark::DoNotOptimize(writer.Bytes().data());
            });
        });
}

// The bit stream's decoding in turns with the byte reader's, each of its own
// encoding of the same messages.
template <class Message>
void decodePairs(benchmark::State& state, Message (*make)(int))
{
    std::vector<std::vector<uint8_t>> bitPackets;
    std::vector<std::vector<uint8_t>> bytePackets;
    for (const Message& message : messages(make)) {
        const netkit::BitStream stream = encodeBits(message);
        // Copies only the bytes in use, so the decoder sees exactly what the bit stream produced.
        bitPackets.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        bytePackets.push_back(encodeBytes(message).Bytes());
    }
    // Shared by both sides and overwritten by every decode. Its name string keeps its capacity, so
    // later assigns do not allocate.
    Message decoded{};
    runPairs(
        state,
        [&bitPackets, &decoded] {
            return decodeAll(bitPackets, [&decoded](const std::vector<uint8_t>& packet) {
                netkit::BitStream stream(packet.data(), static_cast<uint32_t>(packet.size()));
                return decodeBits(stream, decoded);
            });
        },
        [&bytePackets, &decoded] {
            return decodeAll(bytePackets, [&decoded](const std::vector<uint8_t>& packet) {
                // The reader copies the packet on every decode, matching a received stream that
                // holds its own bytes.
                ByteReader reader(packet);
                return decodeBytes(reader, decoded);
            });
        });
}

void BM_Encode104(benchmark::State& state)
{
    encodePairs(state, walk);
}

void BM_Decode104(benchmark::State& state)
{
    decodePairs(state, walk);
}

void BM_Encode103(benchmark::State& state)
{
    encodePairs(state, change);
}

void BM_Decode103(benchmark::State& state)
{
    decodePairs(state, change);
}

// Two sides of 0.2 s each per repetition, as many rounds as that takes.
void bitStreamArgs(benchmark::internal::Benchmark* b)
{
    // The 0.4 s minimum is split between the two sides, about 0.2 s each per repetition.
    b->Apply(pairArgs)->Repetitions(kRepetitions)->MinTime(0.4)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Encode104)->Apply(bitStreamArgs);
BENCHMARK(BM_Decode104)->Apply(bitStreamArgs);
BENCHMARK(BM_Encode103)->Apply(bitStreamArgs);
BENCHMARK(BM_Decode103)->Apply(bitStreamArgs);

} // namespace

int main(int argc, char** argv)
{
    // The names given to printRatio must match the registered benchmark names for the reporter to
    // pair their results.
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("Encode 104 (robot walk)", "BM_Encode104", "bit stream / byte writer",
                            "bit stream", "byte writer");
        reporter.printRatio("Decode 104 (robot walk)", "BM_Decode104", "bit stream / byte reader",
                            "bit stream", "byte reader");
        reporter.printRatio("Encode 103 (ent changed)", "BM_Encode103", "bit stream / byte writer",
                            "bit stream", "byte writer");
        reporter.printRatio("Decode 103 (ent changed)", "BM_Decode103", "bit stream / byte reader",
                            "bit stream", "byte reader");
    });
}
