#pragma once

#include "game/model/Person.h"

#include <cstdint>
#include <string>
#include <vector>

// The 256 x 256 RGBA canvas of a robot's composed texture: each model part
// is a square picture used as an alpha mask, turned, tinted with the part's
// colour and laid over the canvas. Rows count from the start of the pixel
// data; the canvas is filled bottom up.
class PartCanvas {
public:
    static constexpr int kSize = 256;

    PartCanvas();

    // Lays the part's picture (side x side RGBA pixels) on the canvas.
    // False for a picture that is not square or not whole: a quarter turn
    // would read outside it.
    bool Apply(const ModelPart& part, const uint8_t* pixels, int width, int height);

    // The picture name of a part's prototype picture: the name itself for
    // variant 1, the name and "x" and the variant otherwise.
    static std::string PictureName(const std::string& name, int variant);

    const std::vector<uint8_t>& GetPixels() const { return _pixels; }

private:
    std::vector<uint8_t> _pixels;
};
