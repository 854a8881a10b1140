#pragma once

#include <cstdint>
#include <string>

namespace engine::testing {

// Damaged copies of an Ogg Vorbis file, made in memory from a sound file:
// the changed page gets a correct checksum again, so that the damage
// reaches the decoder instead of being dropped as a corrupt page. Empty when
// the input is not laid out as expected.

// The identification header announces these channels and this rate.
std::string oggWithFormat(const std::string& ogg, uint8_t channels, uint32_t sampleRate);
// The last page announces this granule position, the length the decoder
// reports. That page is split after its first packet, which decodes to no
// samples, into a page ending at granule 0 and one with the rest: the
// length is measured from the first audio page, so a sound whose audio is
// all in one page could not announce another.
std::string oggWithLastGranule(const std::string& ogg, uint64_t granule);

} // namespace engine::testing
