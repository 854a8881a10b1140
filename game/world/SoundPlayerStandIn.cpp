#include "game/world/SoundPlayerStandIn.h"

namespace {

SoundPlayer* s_player = nullptr;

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
    s_player = nullptr;
}
