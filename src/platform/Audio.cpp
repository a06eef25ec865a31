#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// Trivially destructible on purpose: sounds may be released during static destruction, after
// this file's statics would otherwise be gone.
bool deviceOpen = false;
uint64_t nextSerial = 1;
std::array<uint64_t, Audio::CHANNELS> channelSerial{};

int mixVolume(double volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

bool owns(const AudioVoice& voice) {
    return deviceOpen && voice.channel >= 0 && voice.channel < Audio::CHANNELS &&
           channelSerial[static_cast<size_t>(voice.channel)] == voice.serial;
}

void applyPan(int channel, double pan) {
    const double p = std::clamp(pan, -1.0, 1.0);
    const auto left = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 + p)));
    Mix_SetPanning(channel, left, right);
}

}  // namespace

bool Audio::open(int frequency, int channels, std::string* error) {
    if (deviceOpen) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, 2048) != 0) {
        if (error) {
            *error = Mix_GetError();
        }
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    channelSerial.fill(0);
    deviceOpen = true;
    return true;
}

void Audio::close() {
    if (!deviceOpen) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channelSerial.fill(0);
    deviceOpen = false;
}

bool Audio::isOpen() {
    return deviceOpen;
}

void* Audio::loadChunk(const std::string& path, std::string* error) {
    if (!deviceOpen) {
        if (error) {
            *error = "no audio device";
        }
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr && error) {
        *error = Mix_GetError();
    }
    return chunk;
}

void Audio::freeChunk(void* chunk) {
    if (chunk != nullptr && deviceOpen) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    }
}

AudioVoice Audio::playChunk(void* chunk, int loops, double volume, double pan) {
    AudioVoice voice;
    if (!deviceOpen || chunk == nullptr) {
        return voice;
    }
    const int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loops);
    if (channel < 0 || channel >= CHANNELS) {
        return voice;  // every channel busy: this one plays silently
    }
    voice.channel = channel;
    voice.serial = nextSerial++;
    channelSerial[static_cast<size_t>(channel)] = voice.serial;
    // Volume and panning stay with a channel, so a reused one must be set afresh.
    Mix_Volume(channel, mixVolume(volume));
    applyPan(channel, pan);
    return voice;
}

void Audio::setVoice(const AudioVoice& voice, double volume, double pan) {
    if (!owns(voice)) {
        return;
    }
    Mix_Volume(voice.channel, mixVolume(volume));
    applyPan(voice.channel, pan);
}

void Audio::stopVoice(const AudioVoice& voice) {
    if (!owns(voice)) {
        return;
    }
    Mix_HaltChannel(voice.channel);
    channelSerial[static_cast<size_t>(voice.channel)] = 0;
}

void Audio::pauseVoice(const AudioVoice& voice) {
    if (owns(voice)) {
        Mix_Pause(voice.channel);
    }
}

void Audio::resumeVoice(const AudioVoice& voice) {
    if (owns(voice)) {
        Mix_Resume(voice.channel);
    }
}

bool Audio::voicePlaying(const AudioVoice& voice) {
    return owns(voice) && Mix_Playing(voice.channel) != 0;
}

int Audio::playingVoices() { return deviceOpen ? Mix_Playing(-1) : 0; }

void* Audio::openMusic(const std::string& path, std::string* error) {
    if (!deviceOpen) {
        if (error) {
            *error = "no audio device";
        }
        return nullptr;
    }
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (music == nullptr && error) {
        *error = Mix_GetError();
    }
    return music;
}

void Audio::freeMusic(void* music) {
    if (music != nullptr && deviceOpen) {
        Mix_FreeMusic(static_cast<Mix_Music*>(music));
    }
}

bool Audio::playMusic(void* music, int loops, double volume, double startSeconds) {
    if (!deviceOpen || music == nullptr) {
        return false;
    }
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(static_cast<Mix_Music*>(music), loops) != 0) {
        return false;
    }
    if (startSeconds > 0) {
        Mix_SetMusicPosition(startSeconds);
    }
    return true;
}

void Audio::setMusicVolume(double volume) {
    if (deviceOpen) {
        Mix_VolumeMusic(mixVolume(volume));
    }
}

void Audio::stopMusic() {
    if (deviceOpen) {
        Mix_HaltMusic();
    }
}

void Audio::pauseMusic() {
    if (deviceOpen) {
        Mix_PauseMusic();
    }
}

void Audio::resumeMusic() {
    if (deviceOpen) {
        Mix_ResumeMusic();
    }
}

bool Audio::musicPlaying() {
    return deviceOpen && Mix_PlayingMusic() != 0;
}

void Audio::setEffectsMasterVolume(double volume) {
    if (deviceOpen) {
        Mix_MasterVolume(mixVolume(volume));
    }
}

void Audio::pauseAll() {
    if (deviceOpen) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
}

void Audio::resumeAll() {
    if (deviceOpen) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

}  // namespace platform
