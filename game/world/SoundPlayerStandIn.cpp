/*
 * Holds a lazily created sound player that plays one-shot sounds and looped music through the
 * engine's audio, from files under sounds/ogg.
 */
#include "game/world/SoundPlayerStandIn.h"

#include "engine/audio/AudioEngine.h"

namespace {

SoundPlayer* s_player = nullptr;

// "step" becomes "sounds/ogg/step.ogg".
std::string soundPath(const std::string& name)
{
    return "sounds/ogg/" + name + ".ogg";
}

} // namespace

SoundPlayer* SoundPlayer::GetInstance()
{
    if (!s_player)
        s_player = new SoundPlayer;
    return s_player;
}

void SoundPlayer::DestroyInstance()
{
    delete s_player;
    // Cleared so that the next GetInstance creates a new player.
    s_player = nullptr;
}

int SoundPlayer::Play(const std::string& name, float volume)
{
    return engine::experimental::AudioEngine::play2d(soundPath(name), false, volume);
}

int SoundPlayer::PlayMusic(const std::string& name)
{
    // Stopping the previous track first means only the newest music loops.
    if (currentMusicId != -1)
        engine::experimental::AudioEngine::stop(currentMusicId);
    currentMusicId = engine::experimental::AudioEngine::play2d(soundPath(name), true, musicVolume);
    return currentMusicId;
}
