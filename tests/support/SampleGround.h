#pragma once

#include "engine/renderer/Image.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace engine::testing {

using Rgb = std::array<float, 3>;

// A picture of the sample textures as the toolkit reads it: the JPEG before
// the TGA of a name.
inline bool loadSampleTexture(const std::string& resources, const std::string& name, engine::Image& picture)
{
    const std::string path = resources + "/textures/" + name;
    return picture.initWithImageFile(path + ".jpg") || picture.initWithImageFile(path + ".tga");
}

// The picture's colour at (u, v), v counted from its bottom row as GL holds
// the toolkit's textures: a TGA's rows are kept as stored (bottom up), the
// rows of any other picture turned over.
inline Rgb texel(const engine::Image& picture, float u, float v)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    const int column = std::clamp(static_cast<int>(u * static_cast<float>(width)), 0, width - 1);
    int row = std::clamp(static_cast<int>(v * static_cast<float>(height)), 0, height - 1);
    if (picture.getFileType() != engine::Image::Format::TGA)
        row = height - 1 - row;
    const size_t bytes = static_cast<size_t>(picture.getDataLen()) / (static_cast<size_t>(width) * height);
    const unsigned char* p = picture.getData() + (static_cast<size_t>(row) * width + column) * bytes;
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// What the sample terrain draws, unfogged, at (u, v) of its ground texture
// (spread once over the whole heightmap): the texel times the samples' light
// of 1, plus the three detail layers' mean less a half each. Empty when the
// textures do not read.
inline std::optional<Rgb> sampleGroundColour(const std::string& resources, float u, float v)
{
    engine::Image ground;
    engine::Image detail;
    if (!loadSampleTexture(resources, "ground", ground) || !loadSampleTexture(resources, "ground_detail", detail))
        return std::nullopt;
    Rgb mean{};
    const int texels = detail.getWidth() * detail.getHeight();
    for (int i = 0; i < texels; ++i) {
        const Rgb t = texel(detail, static_cast<float>(i % detail.getWidth()) / detail.getWidth(),
                            static_cast<float>(i / detail.getWidth()) / detail.getHeight());
        for (int c = 0; c < 3; ++c)
            mean[c] += t[c] / static_cast<float>(texels);
    }
    Rgb colour = texel(ground, u, v);
    for (int c = 0; c < 3; ++c)
        colour[c] = std::clamp(colour[c] + 3.0f * (mean[c] - 127.5f), 0.0f, 255.0f);
    return colour;
}

} // namespace engine::testing
