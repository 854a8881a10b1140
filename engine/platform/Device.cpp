#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "engine/platform/BitmapDC.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace engine {

namespace {

struct SystemFontState {
    BitmapDC dc;
    // Faces already reported missing: on this platform a missing face is
    // the common case (the game names Windows faces), so it is said once.
    std::unordered_set<std::string> reportedFonts;
};

SystemFontState& systemFontState()
{
    // Made on first use (the initialisation is thread-safe), gone at exit.
    static SystemFontState state;
    return state;
}

// A wanted side in whole pixels: 0 or less (and NaN) mean "as the text";
// false when it does not fit a signed 16-bit size.
bool wantedPixels(float side, int& pixels)
{
    if (std::isnan(side) || side < 1.0f) {
        pixels = 0;
        return true;
    }
    if (side >= BitmapDC::kMaxSide + 1.0f)
        return false;
    pixels = static_cast<int>(side);
    return true;
}

} // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignCode,
                                   int& width, int& height, bool& hasPremultipliedAlpha)
{
    Data result;
    SystemFontState& state = systemFontState();
    if (!text)
        return result;

    if (textDefinition.fontSize < 0 || textDefinition.fontSize > BitmapDC::kMaxSide) {
        log("Device: font size %d is out of range", textDefinition.fontSize);
        return result;
    }
    int wantedWidth = 0;
    int wantedHeight = 0;
    if (!wantedPixels(textDefinition.dimensions.width, wantedWidth)
        || !wantedPixels(textDefinition.dimensions.height, wantedHeight)) {
        log("Device: text dimensions %.0f x %.0f are too large", textDefinition.dimensions.width,
            textDefinition.dimensions.height);
        return result;
    }

    if (!state.dc.setFont(textDefinition.fontName, textDefinition.fontSize)
        && state.reportedFonts.insert(textDefinition.fontName).second)
        log("Can't found font(%s), use system default", textDefinition.fontName.c_str());

    if (state.dc.drawText(text, wantedWidth, wantedHeight, alignCode) == 0)
        return result;
    const unsigned char* coverage = state.dc.getBitmap();
    if (!coverage)
        return result;

    const size_t pixelCount = static_cast<size_t>(wantedWidth) * static_cast<size_t>(wantedHeight);
    auto* pixels = static_cast<unsigned char*>(std::malloc(pixelCount * 4));
    if (!pixels)
        return result;
    const Color3B fill = textDefinition.fontFillColor;
    const double alpha = textDefinition.fontAlpha / 255.0;
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* pixel = pixels + i * 4;
        pixel[0] = fill.r;
        pixel[1] = fill.g;
        pixel[2] = fill.b;
        pixel[3] = static_cast<unsigned char>(alpha * coverage[i]);
    }

    width = wantedWidth;
    height = wantedHeight;
    hasPremultipliedAlpha = false;
    result.fastSet(pixels, static_cast<ssize_t>(pixelCount * 4));
    return result;
}

} // namespace engine
