#pragma once

#include "game/ui/DialogImage.h"

#include "engine/renderer/QuadCommand.h"

#include <cstdint>
#include <vector>

// A bar filled to its value, 0 to 1, for health, load and progress: an
// image drawn as a row of whole tiles of its picture (horizontal) or as one
// picture over the lower part of the rectangle (vertical).
class DialogProgress : public DialogImage {
public:
    explicit DialogProgress(DialogManager& manager);
    ~DialogProgress() override;

    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    // The image's own invalidation; the bar is built again at the next draw.
    void Invalidate() override;

    // Clamps to 0..1 (NaN gives 0); a change invalidates.
    void SetValue(float newValue);
    float GetValue() const { return value; }
    // Builds the bar's quads when there are none, the value is above 0 and
    // there is a picture.
    void BuildQuads();
    std::vector<engine::QuadCommand>& GetQuads() { return _quads; }

    // 0 horizontal, 1 vertical.
    int32_t vertical = 0;
    float value = 0.0f;

private:
    std::vector<engine::QuadCommand> _quads;
};

// The default show worker of both progress kinds: the bar's quads queued
// on the renderer inside the item's viewport.
void DialogProgressShow(DialogItem* item);
