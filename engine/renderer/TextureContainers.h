#pragma once

#include "engine/renderer/PixelFormat.h"

#include <sys/types.h>

#include <cstdint>

namespace engine {

// Unpacked envelopes larger than this are refused before they are allocated.
constexpr size_t kMaxInflatedSize = size_t{256} << 20;

// Unpacks a "TXZ!" container (zlib payload behind a 16-byte header). Returns
// the unpacked length with *out a malloc'ed buffer the caller frees, or -1
// with *out null. Enciphered "TXZp" containers are refused: no key exists.
ssize_t inflateTXZBuffer(const unsigned char* data, ssize_t len, unsigned char** out);

// Inflates a zlib or gzip stream into a malloc'ed *out the caller frees.
// Returns 0 (Z_OK) on success, else a zlib error code with *out null.
int inflateMemory(const unsigned char* data, ssize_t len, unsigned char** out, ssize_t* outLen);

// The 16-byte PKM header of an ETC1 file: magic, version "10", format 0 and
// encoded sizes that round the real ones up to whole 4 x 4 blocks.
bool etc1PkmIsValid(const unsigned char* header);

// The format a level is kept in on this GPU: PVRTC becomes RGBA8888 unless
// the driver takes it, ETC always becomes RGB888.
PixelFormat getDevicePixelFormat(PixelFormat format);

// Whether a PVR version 3 pixel format can be read at all on this GPU.
bool testFormatForPvr3Support(uint64_t format);

// The engine format of a PVR version 2 pixel type or a PVR version 3 pixel
// format; NONE for values the engine does not read.
PixelFormat pvr2PixelFormat(uint32_t pixelType);
PixelFormat pvr3PixelFormat(uint64_t format);

} // namespace engine
