#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/Subsystems.h"

namespace platform {

namespace {

// The mixer and the decoders it brings (a dozen libraries and their start-up work) are loaded
// when the sound device is first opened, not when the program starts: a headless run (tests,
// recordings, screenshots, the data checks) never loads them. Every call below goes through
// this table, filled from the library once; only an open device uses it.
#ifdef __EMSCRIPTEN__
#define MIX(name) Mix_##name
#else
// clang-format off
#define MIXER_CALLS(X) \
    X(AllocateChannels) \
    X(CloseAudio) \
    X(FreeChunk) \
    X(FreeMusic) \
    X(GroupAvailable) \
    X(HaltChannel) \
    X(HaltMusic) \
    X(Init) \
    X(LoadMUS) \
    X(LoadWAV_RW) \
    X(MasterVolume) \
    X(OpenAudio) \
    X(Pause) \
    X(PauseMusic) \
    X(PlayChannel) \
    X(PlayMusic) \
    X(Playing) \
    X(PlayingMusic) \
    X(Quit) \
    X(Resume) \
    X(ResumeMusic) \
    X(SetMusicPosition) \
    X(SetPanning) \
    X(Volume) \
    X(VolumeMusic)
// clang-format on

struct MixerCalls {
// A name pasted into a declaration, not an expression to bracket.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define X(name) decltype(&::Mix_##name) name = nullptr;
    MIXER_CALLS(X)
#undef X
};
MixerCalls mixer;  // trivially destructible, like the rest of this file's state
#define MIX(name) mixer.name

// The mixer's run-time name on this system, then its development link.
constexpr const char* MIXER_LIBRARIES[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};

bool loadMixer(std::string* error) {
    static void* library = nullptr;  // kept for the rest of the program
    if (library != nullptr) {
        return true;
    }
    void* opened = nullptr;
    for (const char* name : MIXER_LIBRARIES) {
        if ((opened = SDL_LoadObject(name)) != nullptr) {
            break;
        }
    }
    if (opened == nullptr) {
        if (error) {
            *error = std::string("cannot load the sound mixer: ") + SDL_GetError();
        }
        return false;
    }
    MixerCalls found;
    bool complete = true;
#define X(name)                                                                                  \
    found.name = reinterpret_cast<decltype(found.name)>(SDL_LoadFunction(opened, "Mix_" #name)); \
    complete = complete && found.name != nullptr;
    MIXER_CALLS(X)
#undef X
    if (!complete) {
        if (error) {
            *error = std::string("the sound mixer lacks a function: ") + SDL_GetError();
        }
        SDL_UnloadObject(opened);
        return false;
    }
    mixer = found;
    library = opened;
    return true;
}
#endif

#ifndef __EMSCRIPTEN__
// ALSA, which SDL loads to reach the sound card, writes lines of its own on stderr when there is
// no card or no default device ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and
// seven more) before SDL returns the error we report in one warning. Its messages go nowhere
// from here on: SDL's error says what failed. The library is the one SDL itself loads, and is
// kept loaded so the handler stays in place.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (alsa == nullptr) {
        SDL_ClearError();  // no ALSA here: SDL will use something else, or say so itself
        return;
    }
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
    if (set == nullptr) {
        SDL_ClearError();
        SDL_UnloadObject(alsa);
        return;
    }
    set(&ignoreAlsaError);
}
#endif

// Trivially destructible on purpose: sounds may be released during static destruction, after
// this file's statics would otherwise be gone. The device may be opened on another thread than
// the game's (while the window is made); what open() sets is seen once deviceOpen is.
std::atomic<bool> deviceOpen{false};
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
        MIX(SetPanning)(channel, left, right);
        channelPan[static_cast<size_t>(channel)] = packed;
    }
}

void applyVolume(int channel, double volume, bool force) {
    const int v = mixVolume(volume);
    if (force || channelVolume[static_cast<size_t>(channel)] != v) {
        MIX(Volume)(channel, v);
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
        // The game's own lines meanwhile (the decode may run beside its frames) wait, rather
        // than going into the pipe as the decoder's.
        heldHere_ = !holdingMessages();
        if (heldHere_) {
            holdMessages();
        }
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
        if (heldHere_) {
            heldHere_ = false;
            releaseMessages(true);
        }
        return heard_ > 0;
    }

  private:
    bool heldHere_ = false;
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
// The file at `path` as it is now; `size` is -1 when it cannot be looked at.
CleanFile stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return CleanFile{path, -1, 0, 0};
    }
    return CleanFile{path, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}
// Never destroyed, like the rest of this file's state: music may be opened during shutdown.
// Filled by whichever thread decodes a file and read by the game's, under `cleanLock`.
std::vector<CleanFile>& cleanMusic = *new std::vector<CleanFile>;
std::mutex& cleanLock = *new std::mutex;
// One decode at a time: standard error belongs to the whole process, so two decodes pointing it
// into pipes of their own at once would hear each other's decoder, and the first to finish would
// put back the other's pipe. Opening a stream takes it too, so the mixer's decoders are only ever
// used by one thread.
std::mutex& decoding = *new std::mutex;

bool isClean(const CleanFile& file) {
    const std::lock_guard<std::mutex> lock(cleanLock);
    return std::find(cleanMusic.begin(), cleanMusic.end(), file) != cleanMusic.end();
}

void noteClean(const CleanFile& file) {
    const std::lock_guard<std::mutex> lock(cleanLock);
    if (std::find(cleanMusic.begin(), cleanMusic.end(), file) == cleanMusic.end()) {
        cleanMusic.push_back(file);
    }
}
#endif

std::atomic<long> wholeDecodeCount{0};

// Set while the device closes or the program ends: a whole decode under way on another thread
// (music checked ahead) finds its file ended at its next read and is given up, so that nothing
// waits for the rest of it (the decoder holds the mixer's lock while it runs).
std::atomic<bool> decodesCalledOff{false};

SDL_RWops* innerFile(SDL_RWops* context) {
    return static_cast<SDL_RWops*>(context->hidden.unknown.data1);
}

// The file to decode, read through a stream that can be called off (decodesCalledOff).
SDL_RWops* stoppableFile(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        SDL_RWclose(file);
        return nullptr;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = file;
    stream->size = [](SDL_RWops* context) { return SDL_RWsize(innerFile(context)); };
    stream->seek = [](SDL_RWops* context, Sint64 offset, int whence) {
        return SDL_RWseek(innerFile(context), offset, whence);
    };
    stream->read = [](SDL_RWops* context, void* to, size_t size, size_t count) -> size_t {
        return decodesCalledOff ? 0 : SDL_RWread(innerFile(context), to, size, count);
    };
    stream->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t {
        SDL_SetError("the file is only read");
        return 0;
    };
    stream->close = [](SDL_RWops* context) {
        const int closed = SDL_RWclose(innerFile(context));
        SDL_FreeRW(context);
        return closed;
    };
    return stream;
}

const char* const DAMAGED = "damaged: the decoder finds broken frames in it";

// A whole decode of the file with the decoder's messages kept off standard error; nothing
// (and *error set) when it fails or complains.
Mix_Chunk* decodeQuietly(const std::string& path, std::string* error) {
#ifndef __EMSCRIPTEN__
    const std::lock_guard<std::mutex> lock(decoding);
#endif
    DecoderQuiet quiet;
    ++wholeDecodeCount;
    Mix_Chunk* chunk = MIX(LoadWAV_RW)(stoppableFile(path), 1);
    const bool complained = quiet.finish();
    if (decodesCalledOff) {
        // (cut short: what was decoded is not the file)
        if (chunk != nullptr) {
            MIX(FreeChunk)(chunk);
        }
        if (error) {
            *error = "the sound device is closing";
        }
        return nullptr;
    }
    if (chunk == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    if (complained) {
        MIX(FreeChunk)(chunk);
        if (error) {
            *error = DAMAGED;
        }
        return nullptr;
    }
    return chunk;
}

#ifndef __EMSCRIPTEN__
// Whether the file as it is now decodes cleanly: known from an earlier decode, or decoded whole
// now (and noted when it does, unless it could not be looked at). *error says why not.
bool decodesCleanly(const CleanFile& file, std::string* error) {
    if (file.size >= 0 && isClean(file)) {
        return true;
    }
    Mix_Chunk* whole = decodeQuietly(file.path, error);
    if (whole == nullptr) {
        return false;
    }
    MIX(FreeChunk)(whole);
    if (file.size >= 0) {
        noteClean(file);
    }
    return true;
}
#endif

}  // namespace

bool Audio::open(int frequency, int channels, std::string* error) {
    // (a second thread's call waits for the first's and finds the device open, or tries again)
    const std::lock_guard<std::mutex> subsystems(sdlSubsystems());
    if (deviceOpen) {
        return true;
    }
#ifndef __EMSCRIPTEN__
    if (!loadMixer(error)) {
        return false;
    }
    quietAlsa();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    MIX(Init)(MIX_INIT_MP3);
    if (MIX(OpenAudio)(frequency, MIX_DEFAULT_FORMAT, channels, 2048) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        MIX(Quit)();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    MIX(AllocateChannels)(CHANNELS);
    channelSerial.fill(0);
    decodesCalledOff = false;
    deviceOpen = true;
    return true;
}

namespace {
bool leftToExit = false;
}  // namespace

void Audio::closeOnlyAtExit() {
    leftToExit = true;
    decodesCalledOff = true;  // nothing is to be heard any more
}

void Audio::close() {
    if (!deviceOpen) {
        return;
    }
    if (leftToExit) {
        // Silent at once; a decode still under way on another thread finishes on its own.
        MIX(HaltChannel)(-1);
        MIX(HaltMusic)();
        channelSerial.fill(0);
        deviceOpen = false;
        return;
    }
    decodesCalledOff = true;
#ifndef __EMSCRIPTEN__
    const std::lock_guard<std::mutex> decodes(decoding);  // none under way on another thread
#endif
    const std::lock_guard<std::mutex> subsystems(sdlSubsystems());
    MIX(HaltChannel)(-1);
    MIX(HaltMusic)();
    MIX(CloseAudio)();
    MIX(Quit)();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channelSerial.fill(0);
    deviceOpen = false;
}

bool Audio::isOpen() {
    return deviceOpen;
}

Mix_Chunk* Audio::loadChunk(const std::string& path, std::string* error) {
    if (!deviceOpen) {
        if (error) {
            *error = "no audio device";
        }
        return nullptr;
    }
    return decodeQuietly(path, error);
}

void Audio::freeChunk(Mix_Chunk* chunk) {
    if (chunk != nullptr && deviceOpen) {
        MIX(FreeChunk)(chunk);
    }
}

AudioVoice Audio::playChunk(Mix_Chunk* chunk, int loops, double volume, double pan) {
    AudioVoice voice;
    if (!deviceOpen || chunk == nullptr) {
        return voice;
    }
    const int channel = MIX(GroupAvailable)(-1);
    if (channel < 0 || channel >= CHANNELS) {
        return voice;  // every channel busy: this one plays silently
    }
    // Volume and panning stay with a channel, so a reused one is set afresh before it sounds.
    applyVolume(channel, volume, true);
    applyPan(channel, pan, true);
    if (MIX(PlayChannel)(channel, chunk, loops) != channel) {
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
    MIX(HaltChannel)(voice.channel);
    channelSerial[static_cast<size_t>(voice.channel)] = 0;
}

void Audio::pauseVoice(const AudioVoice& voice) {
    if (owns(voice)) {
        MIX(Pause)(voice.channel);
    }
}

void Audio::resumeVoice(const AudioVoice& voice) {
    if (owns(voice)) {
        MIX(Resume)(voice.channel);
    }
}

bool Audio::voicePlaying(const AudioVoice& voice) {
    return owns(voice) && MIX(Playing)(voice.channel) != 0;
}

int Audio::playingVoices() {
    return deviceOpen ? MIX(Playing)(-1) : 0;
}

Mix_Music* Audio::openMusic(const std::string& path, std::string* error) {
    if (!deviceOpen) {
        if (error) {
            *error = "no audio device";
        }
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    // Streamed music is decoded while it plays, on the mixer's thread: it is decoded once whole
    // first (here, or ahead by checkMusic), so that only a file the decoder reads cleanly is ever
    // streamed. (Once per file as it is: the track starts again after every death.)
    if (!decodesCleanly(stampOf(path), error)) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(decoding);
#endif
    Mix_Music* music = MIX(LoadMUS)(path.c_str());
    if (music == nullptr && error) {
        *error = SDL_GetError();
    }
    return music;
}

void Audio::leaveThread() {
    SDL_TLSCleanup();
}

long Audio::wholeDecodes() {
    return wholeDecodeCount;
}

#ifndef __EMSCRIPTEN__
namespace {
// Music files another thread is to check ahead, not finished yet (under cleanLock).
std::vector<std::string>& pendingMusic = *new std::vector<std::string>;
}  // namespace
#endif

void Audio::expectMusic(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
#else
    const std::lock_guard<std::mutex> lock(cleanLock);
    pendingMusic.push_back(path);
#endif
}

bool Audio::musicPending(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return false;
#else
    const std::lock_guard<std::mutex> lock(cleanLock);
    return std::find(pendingMusic.begin(), pendingMusic.end(), path) != pendingMusic.end();
#endif
}

void Audio::checkMusic(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
#else
    // However it ends, the file is no longer waited for.
    struct Done {
        const std::string& path;
        ~Done() {
            const std::lock_guard<std::mutex> lock(cleanLock);
            const auto at = std::find(pendingMusic.begin(), pendingMusic.end(), path);
            if (at != pendingMusic.end()) {
                pendingMusic.erase(at);
            }
        }
    } done{path};
    if (!deviceOpen) {
        return;
    }
    const CleanFile file = stampOf(path);
    if (file.size >= 0) {
        // One that does not decode cleanly is decoded again when it is first played, and
        // reported then.
        decodesCleanly(file, nullptr);
    }
#endif
}

void Audio::freeMusic(Mix_Music* music) {
    if (music != nullptr && deviceOpen) {
        MIX(FreeMusic)(music);
    }
}

bool Audio::playMusic(Mix_Music* music, int loops, double volume, double startSeconds) {
    if (!deviceOpen || music == nullptr) {
        return false;
    }
    MIX(VolumeMusic)(mixVolume(volume));
    if (MIX(PlayMusic)(music, loops) != 0) {
        return false;
    }
    if (startSeconds > 0) {
        MIX(SetMusicPosition)(startSeconds);
    }
    return true;
}

void Audio::setMusicVolume(double volume) {
    if (deviceOpen) {
        MIX(VolumeMusic)(mixVolume(volume));
    }
}

void Audio::stopMusic() {
    if (deviceOpen) {
        MIX(HaltMusic)();
    }
}

void Audio::pauseMusic() {
    if (deviceOpen) {
        MIX(PauseMusic)();
    }
}

void Audio::resumeMusic() {
    if (deviceOpen) {
        MIX(ResumeMusic)();
    }
}

bool Audio::musicPlaying() {
    return deviceOpen && MIX(PlayingMusic)() != 0;
}

void Audio::setEffectsMasterVolume(double volume) {
    if (deviceOpen) {
        MIX(MasterVolume)(mixVolume(volume));
    }
}

void Audio::pauseAll() {
    if (deviceOpen) {
        MIX(Pause)(-1);
        MIX(PauseMusic)();
    }
}

void Audio::resumeAll() {
    if (deviceOpen) {
        MIX(Resume)(-1);
        MIX(ResumeMusic)();
    }
}

}  // namespace platform
