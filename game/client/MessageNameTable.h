#pragma once

#include <array>
#include <cstdint>
#include <memory>

// MessageCatalogue.h
enum class MessageDirection : uint8_t;

// The short readable name of every message id in both directions, for the
// packet log and the traffic report: the catalogue's names, and the id in
// decimal where the catalogue has none. A member of the client, built by
// its constructor and freed by its destructor; the packet logger reads it
// from the kit's network thread while a connection exists, so it is only
// built or freed while no peer runs.
class MessageNameTable {
public:
    static constexpr size_t kNameBytes = 32;

    void Build();
    void Free();

    // The name; the empty text before Build and after Free.
    const char* Get(uint8_t id, MessageDirection direction) const;

private:
    // Entries 0 to 255 name the ids the client sends, 256 to 511 those it
    // receives (256 + id).
    static constexpr size_t kEntries = 512;
    static constexpr size_t kReceivedHalf = 256;

    std::unique_ptr<std::array<char, kNameBytes>[]> _names;
};
