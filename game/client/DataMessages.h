#pragma once

#include "game/model/ActiveVariables.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace netkit {
class BitStream;
}

// The server data only screens use: craft recipes, clan relation lists,
// quest offers and polls. One record per message: Read takes the body after
// the id byte (false on a failed or short read; the fields start at zero,
// counts are checked against the bits that remain before anything is
// allocated, read-driven lists stop on a failed read), Write writes the id
// byte and the body.

// 141: what a craft recipe takes: the design's prototype id, the two money
// costs and the components' {prototype id, amount}. Its pairs are read while
// the message holds whole ones, up to the count (a count larger than the
// data allocates nothing for it); Read is false when the message ended
// early, and keeps what it read.
struct LocCraftMessage {
    static constexpr uint8_t kId = 141;
    int32_t design = 0;
    uint32_t money = 0;
    uint32_t money1 = 0;
    std::vector<std::pair<int32_t, uint32_t>> components;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 147: other clans by name with their ids. The count is signed: a negative
// one is refused, and a cut list keeps the entries read whole.
struct ClanPoliticMessage {
    static constexpr uint8_t kId = 147;
    std::vector<std::pair<std::string, int32_t>> clans;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// One quest a location offers.
struct QuestOffer {
    std::string title;
    std::string description;
    uint32_t questId = 0;
};

// 148: the offers, each led by its quest id; id 0 ends them.
struct LocQuestsMessage {
    static constexpr uint8_t kId = 148;
    std::vector<QuestOffer> offers;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// One answer of a poll with its two vote counts and marks.
struct PollVariant {
    std::string text;
    uint32_t id = 0;
    uint32_t firstCount = 0;
    uint32_t secondCount = 0;
    bool firstMark = false;
    bool secondMark = false;
};

// One poll in the list.
struct PollListEntry {
    std::string title;
    std::string category;
};

// A poll with its answers, owners and tables.
struct PollDetails {
    std::string name;
    std::string text;
    std::string thirdText;
    std::string fourthText;
    uint32_t value = 0;
    uint8_t mode = 0;
    ActiveVariables integers;
    StringVariables strings;
    std::vector<PollVariant> variants;
    bool ownersFlag = false;
    std::vector<std::string> owners;
    uint32_t pollToken = 0;
};

// 250: kind 0 the poll list with the list token, kind 1 one poll; other
// kinds carry nothing more.
struct PollsMessage {
    static constexpr uint8_t kId = 250;
    uint8_t kind = 0;
    std::vector<PollListEntry> list;
    uint32_t listToken = 0;
    PollDetails details;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
