/*
 * Adds to an active an amount and a capacity, read from the stream after the active's own fields,
 * with the amount always clamped to the capacity. UpdateOverlay keeps a text label of "name
 * amount/capacity" positioned above the deposit. BuildOverlay then draws that label only while the
 * player's robot stands within range, so it depends on UpdateOverlay having created the label
 * first.
 */
#include "game/model/Deposit.h"

#include "game/model/PlayerContext.h"
#include "game/render3d/TextLabel.h"
#include "game/render3d/WorldOverlayDrawing.h"

#include "netkit/BitStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kLabelLayer = 1;

} // namespace

Deposit::Deposit() = default;
Deposit::~Deposit() = default;

double Deposit::GetParam(uint32_t parameter) const
{
    if (parameter == kParamAmount)
        return _amount;
    return Active::GetParam(parameter);
}

void Deposit::SetParam(uint32_t parameter, double value, bool notify)
{
    if (parameter != kParamAmount) {
        Active::SetParam(parameter, value, notify);
        return;
    }
    // For example, with a capacity of 500, a value of 800 stores 500.
    SetTracked(_amount, std::min(_capacity, ParamToInt(value)), kParamAmount, notify);
}

bool Deposit::ReadFromStream(netkit::BitStream& stream)
{
    if (!Active::ReadFromStream(stream))
        return false;
    uint32_t capacity = 0;
    uint16_t amount = 0;
    if (!stream.ReadCompressed(capacity) || !stream.ReadCompressed(amount))
        return false;
    // The unsigned wire value is clamped so that it fits the signed field.
    _capacity = static_cast<int32_t>(std::min<uint32_t>(capacity, INT32_MAX));
    // The capacity is stored first so that the clamp in SetParam uses the new capacity.
    SetParam(kParamAmount, amount, true);
    return true;
}

void Deposit::UpdateOverlay(intptr_t argument)
{
    // The label is created once, on first use, and its colour is set only when creating the
    // overlay succeeds.
    if (!_label) {
        _label = std::make_unique<TextLabel>();
        if (CreateOverlayLabel(*_label))
            _label->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    char text[512];
    // snprintf truncates a longer text to 511 characters.
    std::snprintf(text, sizeof(text), "%s %d/%d", GetDisplayName().c_str(), _amount, _capacity);
    _labelText = text;
    _label->SetText(_labelText);
    engine::Vec3 point = GetAbsolutePosition();
    point.z += kLabelHeight;
    float x = 0.0f;
    float y = 0.0f;
    // When the point does not project, the label keeps its previous position.
    if (ProjectToScreen(point, x, y)) {
        const engine::Size size = _label->GetSize();
        _label->SetPosition(x - size.width / 2.0f, y - size.height / 2.0f);
    }
}

void Deposit::BuildOverlay()
{
    // This is reset on every build, so IsLabelDrawn reflects this call alone.
    _labelDrawn = false;
    const Entity* robot = GetPlayerRobot();
    // No label exists before the first UpdateOverlay, so nothing is drawn until then.
    if (!robot || !robot->IsObject() || !_label)
        return;
    const engine::Vec3& at = static_cast<const Object*>(robot)->GetPosition();
    const float dx = at.x - GetPosition().x;
    const float dy = at.y - GetPosition().y;
    // Height is ignored here. For example, dx 1800 and dy 2400 give exactly 3000, which is not
    // near enough.
    if (std::sqrt(dx * dx + dy * dy) >= kLabelDistance)
        return;
    _labelDrawn = true;
    DrawLabelInWorldLayer(kLabelLayer, *_label);
}
