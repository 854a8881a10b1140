/*
 * Finds the stretchable middle of a nine-patch picture by reading alpha values. One scan runs
 * along the frame's first stored row and another down one column; each returns the first run of
 * non-transparent pixels it meets. parseCapInset joins the two runs into a rectangle, swaps the
 * axes for a rotated sprite-sheet frame, and divides by the Director's content scale. The parser
 * holds only a pointer to the image plus the frame, so the image must outlive every call to
 * parseCapInset.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/base/Director.h"
#include "engine/renderer/Image.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr const char kNinePatchSuffix[] = ".9.png";
// sizeof counts the terminating NUL, so the suffix length is 6.
constexpr size_t kNinePatchSuffixLength = sizeof kNinePatchSuffix - 1;

} // namespace

NinePatchImageParser::NinePatchImageParser(Image* image)
    : _image(image)
{
    if (image)
        _imageFrame = Rect(0.0f, 0.0f, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

bool NinePatchImageParser::isNinePatchImage(const std::string& path)
{
    // At least one character must come before the suffix, so the bare name ".9.png" is refused.
    return path.size() >= kNinePatchSuffixLength + 1
        && path.compare(path.size() - kNinePatchSuffixLength, kNinePatchSuffixLength, kNinePatchSuffix) == 0;
}

int NinePatchImageParser::alphaAt(int x, int y) const
{
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // The alpha byte is the fourth of each RGBA8888 pixel. For example, x = 2, y = 1 in a
    // 10-pixel-wide image gives (1 × 10 + 2) × 4 + 3 = 51. The length check keeps a short buffer
    // from being read past its end.
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3;
    if (offset >= static_cast<size_t>(_image->getDataLen()))
        return 0;
    return _image->getData()[offset];
}

void NinePatchImageParser::scanLine(int x, int y, int dx, int dy, int count, int* start, int* end) const
{
    *start = 0;
    *end = 0;
    // Position 0 reads the same pixel as this seed, so it never counts as a change. A run that
    // starts at the frame's first pixel therefore keeps start at 0.
    int previous = alphaAt(x, y);
    for (int position = 0; position <= count; ++position) {
        const int alpha = alphaAt(x + dx * position, y + dy * position);
        // A change to any nonzero alpha moves the start. Only a drop to 0 ends the run. For
        // example, alphas 0, 0, 255, 255, 0 give start 2 and end 4.
        if (alpha != previous) {
            if (alpha != 0) {
                *start = position;
            } else {
                *end = position;
                return;
            }
        }
        previous = alpha;
    }
    // No end mark: the run is empty.
    *end = 0;
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!_image || !_image->getData() || _image->getRenderFormat() != PixelFormat::RGBA8888)
        return Rect::ZERO;

    // The frame comes from a file: only what can lie in an image is turned
    // into pixel positions.
    const auto inImageRange = [](float value) {
        return std::isfinite(value) && value >= 0.0f && value <= static_cast<float>(Image::kMaxDimension);
    };
    if (!inImageRange(_imageFrame.origin.x) || !inImageRange(_imageFrame.origin.y)
        || !inImageRange(_imageFrame.size.width) || !inImageRange(_imageFrame.size.height))
        return Rect::ZERO;

    const int left = static_cast<int>(_imageFrame.origin.x);
    const int top = static_cast<int>(_imageFrame.origin.y);
    int width = static_cast<int>(_imageFrame.size.width);
    int height = static_cast<int>(_imageFrame.size.height);
    // A rotated frame is stored with its sides swapped, so the scans walk the stored extents.
    if (_isRotated)
        std::swap(width, height);

    int horizontalStart = 0;
    int horizontalEnd = 0;
    scanLine(left, top, 1, 0, width, &horizontalStart, &horizontalEnd);

    // In a rotated frame, the marks that belong in the left column lie in the rightmost stored
    // column.
    const int column = _isRotated ? left + width - 1 : left;
    int verticalStart = 0;
    int verticalEnd = 0;
    scanLine(column, top, 0, 1, height, &verticalStart, &verticalEnd);

    Rect insets;
    if (_isRotated) {
        // The runs are mapped back to the unrotated frame. x comes from the vertical run, and y is
        // the frame height minus the end of the horizontal run.
        insets = Rect(static_cast<float>(verticalEnd), _imageFrame.size.height - static_cast<float>(horizontalEnd),
                      static_cast<float>(verticalEnd - verticalStart),
                      static_cast<float>(horizontalEnd - horizontalStart));
    } else {
        insets = Rect(static_cast<float>(horizontalStart), static_cast<float>(verticalStart),
                      static_cast<float>(horizontalEnd - horizontalStart),
                      static_cast<float>(verticalEnd - verticalStart));
    }
    // Converts pixels to points. With a scale of 2, an inset starting at pixel 20 lands at 10
    // points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

} // namespace engine
