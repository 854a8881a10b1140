#pragma once

#include "game/model/Active.h"

#include "engine/renderer/QuadCommand.h"

#include <memory>
#include <string>
#include <vector>

class TextLabel;

// A building or place of service (city, shop, teleport). Cities, teleports
// and out-of-game places shelter what they hold; a city shows its name and
// its nation's picture over itself.
class Location : public Active {
public:
    static constexpr uint32_t kCode = Kind::kLocation;
    static constexpr uint32_t kParamFirstValue = 512;
    static constexpr uint32_t kParamSecondValue = 0x80000000u;
    // The change bit of the city text.
    static constexpr uint32_t kChangedCityText = 0x8000000;
    static constexpr float kLabelHeight = 500.0f;
    static constexpr float kImageSize = 24.0f;

    Location();
    ~Location() override;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Location); }

    // The prototype's location type (none without a location prototype).
    int32_t GetLocationType() const;
    bool IsSheltered() const override;
    double GetParam(uint32_t parameter) const override;
    void SetParam(uint32_t parameter, double value, bool notify) override;
    // The active part; a city's text; the two location values and the view
    // value.
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;
    // Cities outside a location view: the name over the city and the
    // nation's picture right of it.
    void UpdateOverlay(intptr_t argument) override;
    void BuildOverlay() override;

    // The text the server sets through the change message.
    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text) { _text = text; }
    int32_t GetViewValue() const { return _viewValue; }
    const std::vector<uint32_t>& GetHandles() const { return _handles; }
    bool IsLabelVisible() const { return _labelVisible; }
    bool IsImageVisible() const { return _imageVisible; }
    const std::string& GetLabelText() const { return _labelText; }

private:
    bool ShowsOverlay() const;

    std::unique_ptr<TextLabel> _label;
    engine::QuadCommand _imageCommand;
    bool _labelVisible = false;
    bool _imageVisible = false;
    std::string _labelText;
    int32_t _firstValue = 0;
    int32_t _secondValue = 0;
    std::string _text;
    // Kept with the location and copied with it; nothing here fills them.
    std::vector<uint8_t> _records;
    std::vector<uint32_t> _handles;
    int32_t _viewValue = 1024;
};
