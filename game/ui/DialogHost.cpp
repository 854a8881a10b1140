/*
 * Gives the base host's answers for a manager without a client. These are the engine clock in
 * milliseconds, a fixed 800 by 600 window, full volume, the application's language or "en", the
 * director's last frame time, no debug drawing, and view angles derived from a fixed vertical
 * field of view.
 */
#include "game/ui/DialogHost.h"

#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/math/MathBase.h"
#include "engine/platform/Application.h"

#include <cmath>

namespace {

constexpr int32_t kVirtualWidth = 800;
constexpr int32_t kVirtualHeight = 600;
constexpr int32_t kFullVolume = 100;
constexpr float kDefaultVerticalFov = 60.0f;
using engine::kDegreesToRadians;

} // namespace

int32_t DialogHost::GetClientTime() const
{
    // Engine ticks are divided by the ticks in one millisecond, truncating to whole milliseconds.
    return static_cast<int32_t>(engine::Clock::now() / (engine::Clock::kTicksPerSecond / 1000));
}

int32_t DialogHost::GetWindowWidth() const
{
    return kVirtualWidth;
}

int32_t DialogHost::GetWindowHeight() const
{
    return kVirtualHeight;
}

int32_t DialogHost::GetSoundVolume() const
{
    return kFullVolume;
}

std::string DialogHost::GetLanguageCode() const
{
    engine::Application* application = engine::Application::getInstance();
    return application ? application->getCurrentLanguageCode() : "en";
}

float DialogHost::GetLastFrameTime() const
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getDeltaTime() : 0.0f;
}

bool DialogHost::IsDebugEnabled() const
{
    return false;
}

int32_t DialogHost::GetSimulatedTime() const
{
    // The base returns the plain client clock without rounding it to ticks.
    return GetClientTime();
}

float DialogHost::GetFieldOfViewHorizontal() const
{
    const float height = static_cast<float>(GetWindowHeight());
    // An aspect of 1 stands in when an override reports a height of 0.
    const float aspect = height > 0.0f ? static_cast<float>(GetWindowWidth()) / height : 1.0f;
    const float halfVertical = GetFieldOfViewVertical() * kDegreesToRadians * 0.5f;
    // For 800 by 600 at 60 degrees: tan 30 degrees is 0.577, times 1.333 is 0.770, atan of that is
    // 37.6 degrees, and doubled it is about 75.2 degrees.
    return 2.0f * std::atan(std::tan(halfVertical) * aspect) / kDegreesToRadians;
}

float DialogHost::GetFieldOfViewVertical() const
{
    return kDefaultVerticalFov;
}
