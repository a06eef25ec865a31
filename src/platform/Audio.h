#pragma once
#include <cstdint>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;  // as SDL_mixer names it

namespace platform {

// A playing effect: the mixer channel plus the serial of the play that took it. Channels are
// reused by later plays, so a stale handle must never stop somebody else's sound.
struct AudioVoice {
    int channel = -1;
    uint64_t serial = 0;
    bool valid() const { return channel >= 0; }
};

// The audio device (SDL_mixer): decoded effects played on channels, and one streamed music
// track. Every call is a harmless no-op while the device is closed, so callers never need to ask.
class Audio {
  public:
    // Opens the device. Returns false and sets *error (one line) when there is none.
    static bool open(int frequency, int channels, std::string* error);
    // A whole decode under way on another thread (checkMusic) is given up at its next read, not
    // waited for to its end.
    static void close();
    static bool isOpen();
    // The program is about to end: from now on close() only silences the device (every sound
    // halted, the output paused) and leaves it to the system to close when the process goes.
    // A real close makes SDL's audio thread play out its buffers twice over and waits for it.
    // A decode under way on another thread is given up from now on, as by close().
    static void closeOnlyAtExit();

    // Decodes a whole effect into memory. Returns null and sets *error on failure.
    static Mix_Chunk* loadChunk(const std::string& path, std::string* error);
    static void freeChunk(Mix_Chunk* chunk);
    // Plays a decoded effect; loops -1 repeats for ever. volume 0..1, pan -1 (left) .. 1 (right).
    // Returns an invalid voice when the device is closed or every channel is busy.
    static AudioVoice playChunk(Mix_Chunk* chunk, int loops, double volume, double pan);
    static void setVoice(const AudioVoice& voice, double volume, double pan);
    static void stopVoice(const AudioVoice& voice);
    static void pauseVoice(const AudioVoice& voice);
    static void resumeVoice(const AudioVoice& voice);
    // Whether the voice is still audible (false once its channel went to another play).
    static bool voicePlaying(const AudioVoice& voice);
    // How many effect channels are sounding now (0 while the device is closed).
    static int playingVoices();

    // Decodes a music file whole ahead of its first play, on any thread, while the device is
    // open, so that openMusic need not: a file that decodes cleanly is noted as such (as it is
    // now), one that does not is left for openMusic to decode and report. Decodes take turns,
    // whichever threads they come from.
    static void checkMusic(const std::string& path);
    // The file at `path` is about to be checked ahead on another thread: until that check ends
    // (whatever it finds, device or not), musicPending says so, and the game starts the music
    // once it is ready instead of decoding it a second time on its own thread.
    static void expectMusic(const std::string& path);
    static bool musicPending(const std::string& path);
    // Frees what SDL keeps for the calling thread: to be called last by a thread that SDL did
    // not start and that opened the device or checked music.
    static void leaveThread();
    // How many whole decodes (effects, and music checked before streaming) have been made.
    static long wholeDecodes();

    // Opens a music file for streaming (decoded as it plays). Null and *error on failure.
    static Mix_Music* openMusic(const std::string& path, std::string* error);
    static void freeMusic(Mix_Music* music);
    // Starts a stream from `startSeconds`; loops -1 repeats for ever. Stops any other music.
    static bool playMusic(Mix_Music* music, int loops, double volume, double startSeconds);
    static void setMusicVolume(double volume);
    static void stopMusic();
    static void pauseMusic();
    static void resumeMusic();
    static bool musicPlaying();

    // Scales every effect channel (the master volume); music is scaled by its caller.
    static void setEffectsMasterVolume(double volume);
    // Focus lost / regained: the whole output stops and continues.
    static void pauseAll();
    static void resumeAll();

    static constexpr int CHANNELS = 32;
};

}  // namespace platform
