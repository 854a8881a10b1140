/*
 * The prototype's location type decides whether a location shelters, whether a city text appears
 * in its network record, and whether its overlay shows. The two location values live in parameter
 * slots 512 and 0x80000000 and go through SetTracked, while other parameters fall through to
 * Active. The overlay is built in two steps: UpdateOverlay projects the name, places the nation
 * picture and records what is visible, and BuildOverlay queues only what the last update marked
 * visible.
 */
#include "game/model/Location.h"

#include "game/base/BitStreamStrings.h"
#include "game/model/LocationPrototype.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypeAs.h"
#include "game/render3d/ImageList.h"
#include "game/model/Nation.h"
#include "game/render3d/TextLabel.h"
#include "game/model/WorldContext.h"
#include "game/render3d/WorldOverlayDrawing.h"

#include "netkit/BitStream.h"

namespace {

constexpr int kLocationLabelLayer = 1;
constexpr int kImageLayer = 4;
// The interface view mode in which the city overlay is hidden.
constexpr int32_t kViewInsideLocation = 4;

} // namespace

Location::Location() = default;
Location::~Location() = default;

int32_t Location::GetLocationType() const
{
    const LocationPrototype* prototype = PrototypeAs<LocationPrototype>(*this);
    // Without a location prototype the type is none, so nothing is sheltered, no city text is read
    // and no overlay shows.
    return prototype ? prototype->GetLocationType() : LocationPrototype::kTypeNone;
}

bool Location::IsSheltered() const
{
    const int32_t type = GetLocationType();
    return type == LocationPrototype::kTypeCity || type == LocationPrototype::kTypeTeleport ||
           type == LocationPrototype::kTypeOutOfGame;
}

double Location::GetParam(uint32_t parameter) const
{
    if (parameter == kParamFirstValue)
        return _firstValue;
    if (parameter == kParamSecondValue)
        return _secondValue;
    return Active::GetParam(parameter);
}

void Location::SetParam(uint32_t parameter, double value, bool notify)
{
    if (parameter == kParamFirstValue)
        SetTracked(_firstValue, ParamToInt(value), kParamFirstValue, notify);
    else if (parameter == kParamSecondValue)
        SetTracked(_secondValue, ParamToInt(value), kParamSecondValue, notify);
    else
        Active::SetParam(parameter, value, notify);
}

bool Location::ReadFromStream(netkit::BitStream& stream)
{
    if (!Active::ReadFromStream(stream))
        return false;
    // The record's layout depends on the type, so the prototype must already be known when the
    // stream is read.
    if (GetLocationType() == LocationPrototype::kTypeCity) {
        std::string text;
        if (!BitStreamReadString(stream, text))
            return false;
        _text = text;
        AddChangeBits(kChangedCityText);
    }
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t view = 0;
    // The three values come as compressed unsigned numbers and are cast to int32, so anything
    // above 2^31-1 arrives negative.
    if (!stream.ReadCompressed(first) || !stream.ReadCompressed(second) || !stream.ReadCompressed(view))
        return false;
    SetParam(kParamFirstValue, static_cast<int32_t>(first), true);
    SetParam(kParamSecondValue, static_cast<int32_t>(second), false);
    // The view value is stored directly, without change tracking or notice.
    _viewValue = static_cast<int32_t>(view);
    return true;
}

void Location::CopyTo(Entity& other) const
{
    Active::CopyTo(other);
    if (!other.IsA(Kind::kLocation))
        return;
    auto& target = static_cast<Location&>(other);
    target._firstValue = _firstValue;
    target._secondValue = _secondValue;
    target._handles = _handles;
}

bool Location::ShowsOverlay() const
{
    return GetLocationType() == LocationPrototype::kTypeCity && GetInterfaceViewMode() != kViewInsideLocation;
}

void Location::UpdateOverlay(intptr_t argument)
{
    if (!ShowsOverlay())
        return;
    // Both flags are cleared first, so an empty name or a failed projection leaves nothing for
    // BuildOverlay to draw.
    _labelVisible = false;
    _imageVisible = false;
    _labelText = GetDisplayName();
    if (_labelText.empty())
        return;
    // The label is made on the first shown update and kept for later frames.
    if (!_label) {
        _label = std::make_unique<TextLabel>();
        CreateOverlayLabel(*_label);
    }
    _label->SetText(_labelText);
    engine::Vec3 point = GetAbsolutePosition();
    point.z += kLabelHeight;
    float x = 0.0f;
    float y = 0.0f;
    if (!ProjectToScreen(point, x, y))
        return;
    _label->SetPosition(x, y);
    _labelVisible = true;
    Nation* nation = ::GetNation(GetNation());
    ImageList* image = nation ? nation->GetImage() : nullptr;
    if (!image || image->Empty())
        return;
    // The picture sits 2 units right of the label's end and is centred on y: a label at x 100 with
    // width 80 puts the 24-unit image at x 182, from y-12.
    image->SetRect(x + _label->GetSize().width + 2.0f, y - kImageSize / 2.0f, kImageSize, kImageSize);
    // Draw fills the command that BuildOverlay later queues, and its result decides whether the
    // image is queued.
    _imageVisible = image->Draw(_imageCommand);
}

void Location::BuildOverlay()
{
    if (!ShowsOverlay())
        return;
    if (_labelVisible && _label)
        DrawLabelInWorldLayer(kLocationLabelLayer, *_label);
    if (_imageVisible)
        DrawQuadInWorldLayer(kImageLayer, _imageCommand);
}
