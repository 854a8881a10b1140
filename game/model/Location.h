#pragma once

#include "game/model/Active.h"

#include <string>

// A building or place of service.
class Location : public Active {
public:
    static constexpr uint32_t kCode = Kind::kLocation;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Location); }

    // The text the server sets through the change message.
    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text) { _text = text; }

private:
    std::string _text;
};
