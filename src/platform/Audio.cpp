#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Trivially destructible on purpose: sounds may be released during static destruction, after
// this file's statics would otherwise be gone.
bool deviceOpen = false;
uint64_t nextSerial = 1;
std::array<uint64_t, Audio::CHANNELS> channelSerial{};
// What each channel was last set to: the mixer locks the audio thread on every change, so
// unchanged settings (most frames) are not sent again.
std::array<int, Audio::CHANNELS> channelVolume{};
std::array<int, Audio::CHANNELS> channelPan{};

int mixVolume(double volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

bool owns(const AudioVoice& voice) {
    return deviceOpen && voice.channel >= 0 && voice.channel < Audio::CHANNELS &&
           channelSerial[static_cast<size_t>(voice.channel)] == voice.serial;
}

void applyPan(int channel, double pan, bool force) {
    const double p = std::clamp(pan, -1.0, 1.0);
    const auto left = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 + p)));
    const int packed = (left << 8) | right;
    if (force || channelPan[static_cast<size_t>(channel)] != packed) {
        Mix_SetPanning(channel, left, right);
        channelPan[static_cast<size_t>(channel)] = packed;
    }
}

void applyVolume(int channel, double volume, bool force) {
    const int v = mixVolume(volume);
    if (force || channelVolume[static_cast<size_t>(channel)] != v) {
        Mix_Volume(channel, v);
        channelVolume[static_cast<size_t>(channel)] = v;
    }
}

// The MP3 decoder inside the mixer writes its complaints about a damaged stream straight to
// standard error, one line or more per broken frame, and would go on for as long as such music
// plays. So every file is first decoded whole while standard error points into a pipe that a
// thread drains and counts: the game's own messages never mix with the decoder's, and a file
// the decoder complains about is not used (it would flood the terminal while playing).
#ifdef __EMSCRIPTEN__
// In a page there is no terminal to flood (the decoder's lines go to the browser's console) and
// no second thread to drain a pipe with: nothing is redirected.
class DecoderQuiet {
  public:
    bool finish() { return false; }
};
#else
class DecoderQuiet {
  public:
    DecoderQuiet() {
        int ends[2];
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
            return;  // (left as it is: a decoder line may then show, nothing worse)
        }
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        drain_ = std::thread([this, from = ends[0]] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(from, buffer, sizeof buffer)) > 0) {
                heard_ += static_cast<size_t>(n);
            }
            ::close(from);
        });
    }
    ~DecoderQuiet() { finish(); }
    DecoderQuiet(const DecoderQuiet&) = delete;
    DecoderQuiet& operator=(const DecoderQuiet&) = delete;

    // Puts standard error back; whether the decoder wrote anything meanwhile.
    bool finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);  // the pipe's last writer is gone: the drain ends
            ::close(saved_);
            saved_ = -1;
            if (drain_.joinable()) {
                drain_.join();
            }
        }
        return heard_ > 0;
    }

  private:
    int saved_ = -1;
    std::thread drain_;
    size_t heard_ = 0;
};
#endif

#ifndef __EMSCRIPTEN__
// A music file found to decode cleanly, as it was then.
struct CleanFile {
    std::string path;
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    bool operator==(const CleanFile&) const = default;
};
// Never destroyed, like the rest of this file's state: music may be opened during shutdown.
std::vector<CleanFile>& cleanMusic = *new std::vector<CleanFile>;
#endif

const char* const DAMAGED = "damaged: the decoder finds broken frames in it";

// A whole decode of the file with the decoder's messages kept off standard error; nothing
// (and *error set) when it fails or complains.
Mix_Chunk* decodeQuietly(const std::string& path, std::string* error) {
    DecoderQuiet quiet;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    const bool complained = quiet.finish();
    if (chunk == nullptr) {
        if (error) {
            *error = Mix_GetError();
        }
        return nullptr;
    }
    if (complained) {
        Mix_FreeChunk(chunk);
        if (error) {
            *error = DAMAGED;
        }
        return nullptr;
    }
    return chunk;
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
    return decodeQuietly(path, error);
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
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= CHANNELS) {
        return voice;  // every channel busy: this one plays silently
    }
    // Volume and panning stay with a channel, so a reused one is set afresh before it sounds.
    applyVolume(channel, volume, true);
    applyPan(channel, pan, true);
    if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(chunk), loops) != channel) {
        return voice;
    }
    voice.channel = channel;
    voice.serial = nextSerial++;
    channelSerial[static_cast<size_t>(channel)] = voice.serial;
    return voice;
}

void Audio::setVoice(const AudioVoice& voice, double volume, double pan) {
    if (!owns(voice)) {
        return;
    }
    applyVolume(voice.channel, volume, false);
    applyPan(voice.channel, pan, false);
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

int Audio::playingVoices() {
    return deviceOpen ? Mix_Playing(-1) : 0;
}

void* Audio::openMusic(const std::string& path, std::string* error) {
    if (!deviceOpen) {
        if (error) {
            *error = "no audio device";
        }
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    // Streamed music is decoded while it plays, on the mixer's thread: it is decoded once whole
    // here first, so that only a file the decoder reads cleanly is ever streamed. (Once per file
    // as it is: the track starts again after every death.)
    struct stat info {};
    const bool known = ::stat(path.c_str(), &info) == 0;
    const CleanFile file{path, known ? info.st_size : -1, known ? info.st_mtim.tv_sec : 0,
                         known ? info.st_mtim.tv_nsec : 0};
    if (!known || std::find(cleanMusic.begin(), cleanMusic.end(), file) == cleanMusic.end()) {
        Mix_Chunk* whole = decodeQuietly(path, error);
        if (whole == nullptr) {
            return nullptr;
        }
        Mix_FreeChunk(whole);
        if (known) {
            cleanMusic.push_back(file);
        }
    }
#endif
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
