#pragma once

#include "game/model/ActivePrototype.h"

// The template of a location, with its location type.
class LocationPrototype : public ActivePrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kLocation);

    // Location types; the file names them, any other text is kTypeOther.
    enum Type : int32_t {
        kTypeNone = 0,
        kTypeCity = 1,
        kTypeShop = 2,
        kTypeEmpty = 3,
        kTypeGovernment = 4,
        kTypeShopBody = 5,
        kTypeTeleport = 6,
        kTypeOutOfGame = 7,
        kTypeOther = 8,
    };

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    int32_t GetLocationType() const { return _locationType; }

private:
    int32_t _locationType = kTypeNone;
};
