#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxBasic.h"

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
    // playing continues undisturbed.
    FlxSound& play(bool forceRestart = false, double startTime = 0);
    void pause();
    void resume();
    void stop();

    // Volume falls with the distance between (x, y) and the target's position, reaching 0 at
    // `radius`; with pan, the sound is panned by the horizontal offset. Kept current by update().
    FlxSound& proximity(double x, double y, FlxObject* target, double radius, bool pan = true);

    double volume = 1.0;  // 0..1, before proximity and the master volume
    bool looped = false;
    bool autoDestroy = false;
    bool persist = false;  // survives state switches (the music track)
    std::function<void()> onComplete;

    bool playing() const { return playing_; }
    double time() const { return time_; }      // seconds into the sound
    double length() const { return length_; }  // seconds; 0 when unknown
    const std::string& path() const { return path_; }
    // Volume after proximity (what the player hears, before the master volume).
    double getActualVolume() const;
    double pan() const { return pan_; }

    void update(double elapsed) override;
    void kill() override;

private:
    friend class FlxSoundFrontEnd;
    void updateProximity();
    void applyToDevice();
    std::string path_;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    double length_ = 0;
    double proximityVolume_ = 1.0;
    double pan_ = 0;
    bool proximityOn_ = false;
    double sourceX_ = 0, sourceY_ = 0, radius_ = 0;
    bool proximityPan_ = false;
    FlxObject* target_ = nullptr;
    bool streamed_ = false;
    int channel_ = -1;
    void* chunk_ = nullptr;
};

// A sound that started this update, as the trace reports it.
struct FlxSoundEvent {
    std::string path;
    double volume = 0;
};

// FlxG::sound: one-shot effects, the music track, the master volume and the volume keys.
class FlxSoundFrontEnd {
public:
    FlxSound* music = nullptr;  // the single background track, owned by the front end
    double volume = 1.0;        // master volume, 0..1 in steps of 0.1
    bool muted = false;
    bool deviceAvailable = false;

    // Plays a one-shot effect owned by the front end and released when it finishes.
    FlxSound* play(const std::string& path, double volume = 1.0, bool looped = false,
                   bool autoDestroy = true, std::function<void()> onComplete = {});
    // A sound owned by the front end, loaded but not started.
    FlxSound* load(const std::string& path = "", double volume = 1.0, bool looped = false,
                   bool autoDestroy = false);
    // Makes sure `music` exists and is stopped, persistent and in the music group; returns it.
    FlxSound* recycleMusic();
    // recycleMusic + loadEmbedded + volume + looped + play.
    void playMusic(const std::string& path, double volume = 1.0, bool looped = true);

    void update(double elapsed);  // every sound the front end owns; releases finished one-shots
    void pause();                 // focus lost
    void resume();
    // Releases every non-persistent sound (state switch).
    void destroySounds(bool includePersistent = false);
    // Volume keys: ZERO toggles mute, PLUS/MINUS step the master volume by 10 %.
    void handleVolumeKeys();
    void drawVolumeDisplay();

    // Tries to open the audio device (not in headless runs). Returns whether it opened; without
    // one everything still works, silently.
    bool openDevice(bool wanted);
    void closeDevice();

    // Sounds started during the current update (cleared at the start of each update).
    std::vector<FlxSoundEvent> startedThisFrame;
    void noteStarted(const FlxSound& sound);
    size_t liveSounds() const;

private:
    std::vector<std::unique_ptr<FlxSound>> owned_;
    double volumeDisplayTimer_ = 0;
};

}  // namespace flixel
