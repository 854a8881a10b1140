/*
 * Converts bytes to and from base64 text with the standard 64-character alphabet and '=' padding.
 * The Into functions work in caller buffers, and base64Encode and base64Decode size a malloc
 * buffer for them and pass it on.
 */
#include "engine/base/Base64.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kInvalid = 0xFF;

size_t encodedLength(unsigned int inLength)
{
    // Four characters per started group of three bytes, in size_t so large lengths do not wrap: 5
    // bytes give (5 + 2) / 3 * 4 = 8.
    return (static_cast<size_t>(inLength) + 2) / 3 * 4;
}

} // namespace

void base64EncodeInto(const unsigned char* in, unsigned int inLength, char* out)
{
    unsigned int i = 0;
    for (; i + 3 <= inLength; i += 3) {
        // Three bytes make a 24-bit group, cut into four 6-bit alphabet indexes from the top.
        const unsigned int group = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = kAlphabet[(group >> 6) & 0x3F];
        *out++ = kAlphabet[group & 0x3F];
    }
    const unsigned int rest = inLength - i;
    // One leftover byte fills 8 of 12 bits for two characters, then two pads; two leftover bytes
    // fill 16 of 18 bits for three characters and one pad.
    if (rest == 1) {
        const unsigned int group = in[i] << 16;
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = '=';
        *out++ = '=';
    } else if (rest == 2) {
        const unsigned int group = in[i] << 16 | in[i + 1] << 8;
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = kAlphabet[(group >> 6) & 0x3F];
        *out++ = '=';
    }
    *out = '\0';
}

int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength)
{
    // Rebuilt on each call: every byte maps to kInvalid except the 64 alphabet characters, which
    // map to their index.
    unsigned char table[256];
    for (unsigned char& entry : table)
        entry = kInvalid;
    for (unsigned char c = 0; c < 64; ++c)
        table[static_cast<unsigned char>(kAlphabet[c])] = c;

    unsigned int written = 0;
    unsigned int bits = 0;
    // Characters collected in the current group; bits keeps their 6-bit values, newest lowest.
    int count = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        // The first pad ends decoding: 2 pending characters hold 12 bits, whose top 8 are one
        // byte; 3 hold 18 bits, whose top 16 are two bytes.
        if (c == '=') {
            switch (count) {
            case 1:
                std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
                *outLength = written;
                return 1;
            case 2:
                out[written++] = static_cast<unsigned char>(bits >> 4);
                break;
            case 3:
                out[written++] = static_cast<unsigned char>(bits >> 10);
                out[written++] = static_cast<unsigned char>(bits >> 2);
                break;
            default:
                break;
            }
            *outLength = written;
            return 0;
        }
        const unsigned char value = table[c];
        if (value == kInvalid)
            continue;
        bits = bits << 6 | value;
        // Four characters give 24 bits, written as three bytes before the group restarts.
        if (++count == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    *outLength = written;
    return 0;
}

int base64Encode(const unsigned char* in, unsigned int inLength, char** out)
{
    const size_t length = encodedLength(inLength);
    *out = static_cast<char*>(std::malloc(length + 1));
    if (*out)
        base64EncodeInto(in, inLength, *out);
    return static_cast<int>(length);
}

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    // Computed in size_t: the unsigned product would wrap for long texts and
    // leave the buffer too small.
    const size_t capacity = static_cast<size_t>(inLength) * 3 / 4 + 1;
    *out = static_cast<unsigned char*>(std::malloc(capacity));
    if (!*out)
        return 0;
    unsigned int outLength = 0;
    if (base64DecodeInto(in, inLength, *out, &outLength)) {
        std::fputs("Base64Utils: error decoding", stdout);
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

} // namespace engine
