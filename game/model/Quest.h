#pragma once

#include "game/model/Active.h"

#include <string>
#include <vector>

// A quest with the title and text the server sends.
class Quest : public Active {
public:
    static constexpr uint32_t kCode = Kind::kQuest;
    // The change bit that tells the quest texts arrived.
    static constexpr uint32_t kChangedTexts = 0x4000000;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Quest); }
    size_t ByteSize() const override;
    // The active's stream body, then the title and the text.
    bool ReadFromStream(netkit::BitStream& stream) override;
    // The values and the vector; the texts come from the server only.
    void CopyTo(Entity& other) const override;

    const std::string& GetTitle() const { return _title; }
    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text) { _text = text; }
    int32_t GetFirstValue() const { return _first; }
    int32_t GetSecondValue() const { return _second; }
    void SetValues(int32_t first, int32_t second) { _first = first; _second = second; }
    std::vector<uint32_t>& GetList() { return _list; }
    const std::vector<uint32_t>& GetList() const { return _list; }

private:
    int32_t _first = 0;
    int32_t _second = 0;
    std::string _title;
    std::string _text;
    std::vector<uint32_t> _list;
};
