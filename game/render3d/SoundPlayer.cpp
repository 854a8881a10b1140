/*
 * Plays sounds and music through the engine's AudioEngine via one lazily created player whose
 * creation is guarded by a mutex. Play builds the file path and starts the sound, and PlayAt
 * scales the user's sound volume by distance from the camera before calling Play. PlayMusic,
 * StopMusic and UpdateMusicVolume track the one looping track by its id. The enabled and paused
 * flags gate every start.
 */
#include "game/render3d/SoundPlayer.h"

#include "game/base/ResourcePaths.h"
#include "game/render3d/ToolkitClientHooks.h"

#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using engine::experimental::AudioEngine;

namespace {

// The client's load reaches the player from its worker while the window's
// focus callback does from the main thread: one of them makes it.
std::mutex s_playerMutex;
SoundPlayer* s_player = nullptr;

constexpr float kFadeDistance = 6000.0f;
constexpr float kQuietest = 0.1f;
constexpr float kPercent = 100.0f;

// The folder and extension of the game's sounds.
constexpr const char* kSoundFolder = "sounds/";
constexpr const char* kSoundFormat = "ogg";

} // namespace

SoundPlayer* SoundPlayer::GetInstance()
{
    std::lock_guard<std::mutex> lock(s_playerMutex);
    if (!s_player)
        s_player = new SoundPlayer;
    return s_player;
}

void SoundPlayer::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(s_playerMutex);
    delete s_player;
    s_player = nullptr;
}

bool SoundPlayer::Enable(bool soundDisabled)
{
    // When sound is disabled, _enabled keeps its previous value and is returned.
    if (!soundDisabled)
        _enabled = AudioEngine::lazyInit();
    return _enabled;
}

int SoundPlayer::Play(float volume, const std::string& name, bool loop)
{
    if (!_enabled || _paused)
        return AudioEngine::INVALID_AUDIO_ID;
    // The name "door" becomes "sounds/ogg/door.ogg".
    const std::string file = std::string(kSoundFolder) + kSoundFormat + "/" + name + "." + kSoundFormat;
    // A missing sound is not worth a message.
    PopupNoticeGuard quiet;
    // The guard lives until the function ends, so it covers the path lookup; an empty path means
    // the file was not found.
    const std::string path = GetFullPath(file);
    if (path.empty())
        return AudioEngine::INVALID_AUDIO_ID;
    return AudioEngine::play2d(path, loop, volume);
}

int SoundPlayer::PlayAt(const std::string& name, const engine::Vec3& position)
{
    if (!_enabled || _paused)
        return AudioEngine::INVALID_AUDIO_ID;
    const engine::Vec3 offset = position - ToolkitCameraEye();
    const float distance = std::sqrt(offset.dot(offset));
    // At 3,000 units with SoundVolume 80 this gives (1 - 0.5) * 0.8 = 0.4; at 5,500 units it falls
    // to about 0.067 and the sound is dropped.
    const float volume = (1.0f - std::min(distance, kFadeDistance) / kFadeDistance)
                         * static_cast<float>(ToolkitIntegerSetting("SoundVolume")) / kPercent;
    // The negated >= also rejects a NaN volume.
    if (!(volume >= kQuietest))
        return AudioEngine::INVALID_AUDIO_ID;
    const int audioId = Play(volume, name, false);
    if (_recorder)
        _recorder->push_back({name, position, volume, audioId});
    return audioId;
}

int SoundPlayer::PlayMusic(const std::string& name)
{
    if (!_enabled)
        return AudioEngine::INVALID_AUDIO_ID;
    StopMusic();
    // While paused, Play returns the invalid id, so no track is current until the next PlayMusic.
    _musicId = Play(static_cast<float>(ToolkitIntegerSetting("MusicVolume")) / kPercent, name, true);
    return _musicId;
}

void SoundPlayer::StopMusic()
{
    // The engine may already have forgotten the id, so stop is only called for a live one.
    if (_musicId != AudioEngine::INVALID_AUDIO_ID && IsLive(_musicId))
        AudioEngine::stop(_musicId);
    _musicId = AudioEngine::INVALID_AUDIO_ID;
}

void SoundPlayer::UpdateMusicVolume()
{
    if (_musicId == AudioEngine::INVALID_AUDIO_ID || !IsLive(_musicId))
        return;
    const float volume = std::clamp(static_cast<float>(ToolkitIntegerSetting("MusicVolume")) / kPercent, 0.0f, 1.0f);
    // getAudioInfo is dereferenced only after IsLive found it non-null, and the volume is set only
    // when it differs.
    if (AudioEngine::getAudioInfo(_musicId)->volume != volume)
        AudioEngine::setVolume(_musicId, volume);
}

void SoundPlayer::Pause()
{
    if (!_enabled || _paused)
        return;
    // The engine pauses only a track that is playing.
    if (_musicId != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::pause(_musicId);
    _paused = true;
}

void SoundPlayer::Resume()
{
    if (!_enabled || !_paused)
        return;
    // And resumes only one it knows as paused.
    if (_musicId != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::resume(_musicId);
    _paused = false;
}

bool SoundPlayer::IsLive(int audioId)
{
    return AudioEngine::getAudioInfo(audioId) != nullptr;
}
