#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxBasic.h"
#include "platform/Audio.h"

namespace flixel {

class FlxObject;

// One sound: a decoded effect (cached per path) or a streamed music track. Its logic (playing,
// position, finishing, looping) runs on the frame clock in update(), so it behaves the same with
// or without an audio device; the device, when present, only makes it heard.
class FlxSound : public FlxBasic {
  public:
    FlxSound();
    ~FlxSound() override;

    // Loads a file. looped: restart at the end; autoDestroy: the sound front end releases it when
    // it finishes; onComplete: called at each natural end. Returns itself. A file that cannot be
    // decoded throws AssetError.
    FlxSound& loadEmbedded(const std::string& path, bool looped = false, bool autoDestroy = false,
                           std::function<void()> onComplete = {});
    // Starts from the beginning (or from startTime). Without forceRestart a sound that is already
    // playing continues undisturbed. Does nothing before a file is loaded.
    FlxSound& play(bool forceRestart = false, double startTime = 0);
    void pause();
    void resume();
    // Stops and rewinds. The sound stays loaded and can be played again.
    void stop();

    // Volume falls with the distance between (x, y) and the target's position, reaching 0 at
    // `radius`; with pan, the sound is panned by the horizontal offset. Kept current by update().
    // The target is not owned and must outlive the sound (or the sound must be stopped first).
    FlxSound& proximity(double x, double y, FlxObject* target, double radius, bool pan = true);

    double volume = 1.0;  // 0..1, before proximity and the master volume
    bool looped = false;
    bool autoDestroy = false;
    bool persist = false;  // survives state switches (the music track)
    std::function<void()> onComplete;

    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    // True once a non-looped sound has run to its end (cleared by play()).
    bool finished() const { return finished_; }
    double time() const { return time_; }      // seconds into the sound
    double length() const { return length_; }  // seconds; 0 when unknown
    const std::string& path() const { return path_; }
    // Volume after proximity (what the player hears, before the master volume).
    double getActualVolume() const;
    double pan() const { return pan_; }
    // Whether the device is sounding this right now (always false without a device).
    bool audible() const;

    // Advances the sound's clock; a non-looped sound that reaches its end stops and calls
    // onComplete; a looped one wraps and calls it too. Refreshes proximity volume and panning.
    void update(double elapsed) override;
    // Stops the sound and takes it out of play (exists = false).
    void kill() override;

    // Whether a file is a usable sound (complete MP3 frames). On failure sets *reason (one line,
    // without the path). `path` is a game path ("assets/sounds/bell.mp3") or a file-system path.
    static bool validateFile(const std::string& path, std::string* reason);

  private:
    friend class FlxSoundFrontEnd;
    void updateProximity();
    void applyToDevice();
    void startDevice();
    void stopDevice();
    void releaseStream();
    // Opens the device stream of a music track (a warning when it cannot be).
    void openStream();
    void reachEnd();
    std::string path_;
    bool playing_ = false;
    bool paused_ = false;
    bool finished_ = false;
    double time_ = 0;
    double length_ = 0;
    double proximityVolume_ = 1.0;
    double pan_ = 0;
    bool proximityOn_ = false;
    double sourceX_ = 0, sourceY_ = 0, radius_ = 0;
    bool proximityPan_ = false;
    FlxObject* target_ = nullptr;
    // A page that fetches the music after the game starts: the file is still on its way, and the
    // track starts from its beginning once it is there.
    bool waitingForFile_ = false;
    void takeArrivedFile();
    bool streamed_ = false;  // music: read from the file as it plays, never decoded whole
    int channel_ = -1;       // the device voice of an effect
    uint64_t voiceSerial_ = 0;
    Mix_Music* stream_ = nullptr;  // the device stream of a music track
    // The music's file is still being checked ahead on another thread: the stream is opened,
    // and started where the track's clock is, once that is done.
    bool streamWaits_ = false;
};

// A sound that started this update, as the trace reports it.
struct FlxSoundEvent {
    std::string path;
    double volume = 0;
};

// FlxG::sound: one-shot effects, the music track, the master volume and the volume keys.
class FlxSoundFrontEnd {
  public:
    FlxSoundFrontEnd() = default;
    ~FlxSoundFrontEnd();
    FlxSoundFrontEnd(const FlxSoundFrontEnd&) = delete;
    FlxSoundFrontEnd& operator=(const FlxSoundFrontEnd&) = delete;

    FlxSound* music = nullptr;  // the single background track, owned by the front end
    double volume = 1.0;        // master volume, 0..1 in steps of 0.1
    bool muted = false;
    bool deviceAvailable = false;

    // Plays a one-shot effect owned by the front end and released when it finishes.
    // Throws AssetError when the file cannot be used.
    FlxSound* play(const std::string& path, double volume = 1.0, bool looped = false,
                   bool autoDestroy = true, std::function<void()> onComplete = {});
    // A sound owned by the front end, loaded but not started.
    FlxSound* load(const std::string& path = "", double volume = 1.0, bool looped = false,
                   bool autoDestroy = false);
    // Makes sure `music` exists and is stopped, persistent and in the music group; returns it.
    FlxSound* recycleMusic();
    // recycleMusic + loadEmbedded + volume + looped + play.
    void playMusic(const std::string& path, double volume = 1.0, bool looped = true);
    // Stops the music track, if there is one (it stays, stopped, for the next playMusic).
    void stopMusic();

    void update(double elapsed);  // every sound the front end owns; releases finished one-shots
    void pause();                 // focus lost: output and sound clocks stop
    void resume();
    bool paused() const { return paused_; }
    // Releases every non-persistent sound (state switch).
    void destroySounds(bool includePersistent = false);
    // Volume keys: ZERO toggles mute, PLUS/MINUS step the master volume by 10 %.
    void handleVolumeKeys();
    void drawVolumeDisplay();
    // The volume bar is showing (about a second after a change).
    bool volumeDisplayVisible() const { return volumeDisplayTimer_ > 0; }
    // What the master volume makes of a sound's volume (0 while muted).
    double masterVolume() const { return muted ? 0.0 : volume; }

    // Tries to open the audio device (not in headless runs). Returns whether it opened; without
    // one everything still works, silently.
    bool openDevice(bool wanted);
    // Opens the device ahead of openDevice, saying nothing if it cannot (openDevice then tries
    // again and says why). Returns whether it is open.
    bool openDeviceQuietly();
    void closeDevice();

    // Sounds started during the current update (cleared at the start of each update).
    std::vector<FlxSoundEvent> startedThisFrame;
    void noteStarted(const FlxSound& sound);
    size_t liveSounds() const;
    // Whether the front end owns this sound (state-made sounds are not its business).
    bool owns(const FlxSound* sound) const;

    // Cache figures: files whose length is known, and effects decoded by the device so far.
    size_t cachedFiles() const { return cache_.size(); }
    long decodeCount() const { return decodeCount_; }

  private:
    friend class FlxSound;
    struct CachedFile {
        double length = 0;
        Mix_Chunk* chunk = nullptr;  // decoded effect, when a device is open
        bool decodeFailed = false;
    };
    // The file's entry, read on first use. Throws AssetError when it is unusable.
    CachedFile& lookup(const std::string& path);
    // The decoded effect for a path (decoding it once), or null without a device.
    Mix_Chunk* chunkFor(const std::string& path);
    void applyMasterVolume();

    std::vector<std::unique_ptr<FlxSound>> owned_;
    std::map<std::string, CachedFile> cache_;
    long decodeCount_ = 0;
    double volumeDisplayTimer_ = 0;
    bool paused_ = false;
};

}  // namespace flixel
