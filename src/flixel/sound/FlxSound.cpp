/*
 * Keeps sounds moving on the frame clock and mirrors them to the audio device when there is one.
 * The front end's update() steps the sounds it owns; each advances time_, refreshes its proximity
 * volume and pan, handles its end and then pushes the result to the device. Effects play decoded
 * chunks from a per-path cache and remember their device voice, while the music track holds a
 * stream that may open later than the track starts. The playing_ and paused_ flags tell the stream
 * code whether there is music to stop, so device calls come before the flags change.
 */
#include "flixel/sound/FlxSound.h"

#include <algorithm>
#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/sound/FlxMp3Info.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Audio.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/Renderer.h"

namespace flixel {

namespace {

// The device: CD rate, stereo.
constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;

// Packs the two fields an effect remembers into the handle the device calls take. Before a first
// start and after stopDevice() the pair is -1 and 0.
platform::AudioVoice voiceOf(int channel, uint64_t serial) {
    platform::AudioVoice v;
    v.channel = channel;
    v.serial = serial;
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FlxSound

FlxSound::FlxSound() = default;

FlxSound::~FlxSound() {
    // A state-owned sound dies with its state, possibly mid-play: its voice must go with it.
    stopDevice();
    releaseStream();
}

FlxSound& FlxSound::loadEmbedded(const std::string& path, bool looped_, bool autoDestroy_,
                                 std::function<void()> onComplete_) {
    // Only the music track can wait for a late file; an effect goes straight on to the lookup.
    if (streamed_ && platform::lateFile(path) == platform::LateFile::Coming) {
        // Nothing to read yet: the sound waits for the file, its clock standing still.
        stop();
        releaseStream();
        path_ = path;
        length_ = 0;
        looped = looped_;
        autoDestroy = autoDestroy_;
        onComplete = std::move(onComplete_);
        time_ = 0;
        finished_ = false;
        waitingForFile_ = true;
        return *this;
    }
    // Read first: a file that cannot be used throws and leaves this sound as it was.
    const FlxSoundFrontEnd::CachedFile& file = FlxG::sound.lookup(path);
    waitingForFile_ = false;
    // stop() goes before releaseStream(): it clears both flags, so the release frees the old
    // stream without stopping the music a second time.
    stop();
    releaseStream();
    // takeArrivedFile() passes path_ itself, so this can be a self-assignment; the callback came
    // in by value and is a copy even then.
    path_ = path;
    length_ = file.length;
    looped = looped_;
    autoDestroy = autoDestroy_;
    onComplete = std::move(onComplete_);
    time_ = 0;
    finished_ = false;
    if (streamed_) {
        if (platform::Audio::isOpen()) {
            // Not decoded a second time here while it is checked ahead: opened once ready.
            streamWaits_ = platform::Audio::musicPending(FlxAssets::resolve(path));
            if (!streamWaits_) {
                openStream();
            }
        }
    } else {
        // The returned chunk is not needed here because it stays in the cache; without a device
        // this does nothing.
        FlxG::sound.chunkFor(path);  // decode now, not on the first play
    }
    return *this;
}

FlxSound& FlxSound::play(bool forceRestart, double startTime) {
    if (path_.empty()) {
        return *this;
    }
    // A paused sound has playing_ false and gets past this test, so play() starts it over at
    // startTime; resume() is what continues it.
    if (playing_ && !forceRestart) {
        return *this;
    }
    // Must run while the flags still describe the previous run: with playing_ set first, a
    // streamed track that was idle would be told to stop.
    stopDevice();
    playing_ = true;
    paused_ = false;
    finished_ = false;
    // A track still waiting for its file has length_ 0, so a startTime of 5 becomes 0 here.
    time_ = std::clamp(startTime, 0.0, length_);
    // Comes before startDevice() so that the first volume and pan the device gets belong to the
    // target's present position.
    updateProximity();
    startDevice();
    FlxG::sound.noteStarted(*this);
    return *this;
}

void FlxSound::pause() {
    if (!playing_) {
        return;
    }
    playing_ = false;
    paused_ = true;
    if (streamed_) {
        if (stream_ != nullptr) {
            platform::Audio::pauseMusic();
        }
    } else {
        platform::Audio::pauseVoice(voiceOf(channel_, voiceSerial_));
    }
}

void FlxSound::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    playing_ = true;
    if (streamed_) {
        if (stream_ != nullptr) {
            platform::Audio::resumeMusic();
        }
    } else {
        platform::Audio::resumeVoice(voiceOf(channel_, voiceSerial_));
    }
}

// Leaves finished_ alone and does not call onComplete, so stopping an autoDestroy sound midway
// does not by itself make the front end release it.
void FlxSound::stop() {
    stopDevice();
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

FlxSound& FlxSound::proximity(double x, double y, FlxObject* target, double radius, bool pan) {
    sourceX_ = x;
    sourceY_ = y;
    target_ = target;
    radius_ = radius;
    proximityPan_ = pan;
    proximityOn_ = true;
    updateProximity();
    return *this;
}

// A volume of 0.8 at half the radius gives 0.8 * 0.5 = 0.4. The clamp covers values written
// straight to the public field.
double FlxSound::getActualVolume() const {
    return std::clamp(volume, 0.0, 1.0) * proximityVolume_;
}

bool FlxSound::audible() const {
    if (streamed_) {
        // The device's music query names no stream, so the track's own state has to be checked
        // with it.
        return stream_ != nullptr && playing_ && platform::Audio::musicPlaying();
    }
    return platform::Audio::voicePlaying(voiceOf(channel_, voiceSerial_));
}

// Polled from update() until the file has arrived or failed. After a failure length_ is still 0,
// so a playing track goes to reachEnd() on the next update, even a looped one.
void FlxSound::takeArrivedFile() {
    const platform::LateFile state = platform::lateFile(path_);
    if (state == platform::LateFile::Coming) {
        return;
    }
    waitingForFile_ = false;
    if (state == platform::LateFile::Failed) {
        platform::logWarning(path_ + ": could not be downloaded; playing on without it");
        return;
    }
    // Saved first because loadEmbedded() calls stop(), which clears playing_.
    const bool wasPlaying = playing_;
    try {
        loadEmbedded(path_, looped, autoDestroy, onComplete);
    } catch (const std::exception& e) {
        platform::logWarning(std::string(e.what()) + "; playing on without it");
        return;
    }
    if (wasPlaying) {
        play();
    }
}

void FlxSound::update(double elapsed) {
    if (FlxG::sound.paused()) {
        return;
    }
    if (waitingForFile_) {
        takeArrivedFile();
        if (waitingForFile_ || length_ <= 0) {
            return;
        }
    }
    // The clock has been running during the check: if that took half a second, startDevice()
    // begins the stream at 0.5 s, in step with time_.
    if (streamWaits_ && !platform::Audio::musicPending(FlxAssets::resolve(path_))) {
        streamWaits_ = false;
        openStream();
        if (playing_) {
            startDevice();
        }
    }
    // Done for a stopped or paused sound too, which keeps getActualVolume() and pan() current.
    updateProximity();
    if (!playing_) {
        return;
    }
    time_ += elapsed;
    if (time_ >= length_) {
        // With length 2, a clock at 1.99 and a step of 0.02 reach 2.01 and wrap to 0.01. The
        // length test keeps a zero length out of fmod, which would return NaN.
        if (looped && length_ > 0) {
            // The device loops by itself; the clock follows it round.
            time_ = std::fmod(time_, length_);
            if (onComplete) {
                // The sound is used again after this call, so the callback must not destroy it.
                onComplete();
            }
        } else {
            reachEnd();
            return;
        }
    }
    applyToDevice();
}

void FlxSound::kill() {
    stop();
    FlxBasic::kill();
}

bool FlxSound::validateFile(const std::string& path, std::string* reason) {
    return FlxMp3Info::read(FlxAssets::resolve(path), reason).has_value();
}

// All state is settled before onComplete runs, so the callback may call play() again; that clears
// finished_, and the front end's sweep then keeps the sound. Unlike stop(), the clock stays at the
// end.
void FlxSound::reachEnd() {
    stopDevice();
    playing_ = false;
    finished_ = true;
    time_ = length_;
    if (onComplete) {
        onComplete();
    }
}

void FlxSound::updateProximity() {
    if (!proximityOn_ || target_ == nullptr) {
        proximityVolume_ = 1.0;
        pan_ = 0;
        return;
    }
    const double dx = sourceX_ - target_->x;
    const double dy = sourceY_ - target_->y;
    // A radius of zero or less means silence, and returning here avoids dividing by it.
    if (radius_ <= 0) {
        proximityVolume_ = 0;
        pan_ = 0;
        return;
    }
    // With radius 200 and offsets 60 and 80 the distance is 100, so the volume is 0.5 and the pan
    // 60 / 200 = 0.3.
    const double distance = std::sqrt(dx * dx + dy * dy);
    proximityVolume_ = std::clamp(1.0 - distance / radius_, 0.0, 1.0);
    // A source to the listener's right is heard on the right.
    pan_ = proximityPan_ ? std::clamp(dx / radius_, -1.0, 1.0) : 0.0;
}

void FlxSound::applyToDevice() {
    if (streamed_) {
        if (stream_ != nullptr && playing_) {
            // The music does not go through the effects' master control, so the master volume is
            // multiplied in here.
            platform::Audio::setMusicVolume(getActualVolume() * FlxG::sound.masterVolume());
        }
        return;
    }
    // Effects get the master volume from the device's own master control.
    platform::Audio::setVoice(voiceOf(channel_, voiceSerial_), getActualVolume(), pan_);
}

void FlxSound::startDevice() {
    // -1 repeats without end, 0 plays once.
    const int loops = looped ? -1 : 0;
    if (streamed_) {
        if (stream_ != nullptr) {
            platform::Audio::playMusic(stream_, loops,
                                       getActualVolume() * FlxG::sound.masterVolume(), time_);
        }
        return;
    }
    Mix_Chunk* chunk = FlxG::sound.chunkFor(path_);
    const platform::AudioVoice v =
        platform::Audio::playChunk(chunk, loops, getActualVolume(), pan_);
    channel_ = v.channel;
    voiceSerial_ = v.serial;
}

// Touches the device side only; playing_, paused_ and time_ are left to the callers.
void FlxSound::stopDevice() {
    if (streamed_) {
        if (stream_ != nullptr && (playing_ || paused_)) {
            platform::Audio::stopMusic();
        }
        return;
    }
    platform::Audio::stopVoice(voiceOf(channel_, voiceSerial_));
    channel_ = -1;
    voiceSerial_ = 0;
}

// Overwrites stream_, so an earlier stream must have been released first. On failure stream_ stays
// null and the track's clock runs on unheard.
void FlxSound::openStream() {
    std::string why;
    stream_ = platform::Audio::openMusic(FlxAssets::resolve(path_), &why);
    if (stream_ == nullptr) {
        platform::logWarning(path_ + ": cannot stream (" + why + "); playing silently");
    }
}

void FlxSound::releaseStream() {
    // Otherwise a later update() would open a stream for a load that has been given up.
    streamWaits_ = false;
    if (stream_ != nullptr) {
        if (playing_ || paused_) {
            platform::Audio::stopMusic();
        }
        platform::Audio::freeMusic(stream_);
        stream_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// FlxSoundFrontEnd

FlxSoundFrontEnd::~FlxSoundFrontEnd() {
    // The sounds go first, since their destructors stop voices and free streams, which has to
    // happen before the device closes.
    owned_.clear();
    music = nullptr;
    // Only a device this front end opened: one opened ahead of the game (openDeviceQuietly on
    // the front end of before the game's run) stays open for the game's own.
    if (deviceAvailable) {
        closeDevice();
    }
}

// With autoDestroy the returned pointer is good only until the sweep in update() that follows the
// sound's end.
FlxSound* FlxSoundFrontEnd::play(const std::string& path, double vol, bool looped, bool autoDestroy,
                                 std::function<void()> onComplete) {
    FlxSound* s = load(path, vol, looped, autoDestroy);
    s->onComplete = std::move(onComplete);
    s->play();
    return s;
}

FlxSound* FlxSoundFrontEnd::load(const std::string& path, double vol, bool looped,
                                 bool autoDestroy) {
    auto s = std::make_unique<FlxSound>();
    if (!path.empty()) {
        s->loadEmbedded(path, looped, autoDestroy);  // may throw: nothing is kept then
    }
    s->volume = vol;
    // Repeated for the empty path, where loadEmbedded() was skipped.
    s->looped = looped;
    s->autoDestroy = autoDestroy;
    // Growth of the vector moves the unique_ptrs, not the sounds, so pointers handed out earlier
    // stay valid.
    owned_.push_back(std::move(s));
    return owned_.back().get();
}

FlxSound* FlxSoundFrontEnd::recycleMusic() {
    if (music == nullptr) {
        auto s = std::make_unique<FlxSound>();
        // Must be set before the first loadEmbedded(), which chooses between stream and decoded
        // chunk by it.
        s->streamed_ = true;
        music = s.get();
        owned_.push_back(std::move(s));
    } else if (music->playing() || music->paused()) {
        music->stop();
    }
    music->persist = true;
    // Brings back a track that was taken out of play by kill().
    music->exists = true;
    music->autoDestroy = false;
    return music;
}

void FlxSoundFrontEnd::playMusic(const std::string& path, double vol, bool looped) {
    FlxSound* m = recycleMusic();
    // Also drops the previous track's onComplete, through the default argument. If it throws, the
    // old track is already stopped but still loaded.
    m->loadEmbedded(path, looped);
    m->volume = vol;
    m->looped = looped;
    m->play();
}

void FlxSoundFrontEnd::stopMusic() {
    if (music != nullptr) {
        music->stop();
    }
}

void FlxSoundFrontEnd::update(double elapsed) {
    if (paused_) {
        return;
    }
    // Run every frame, so direct writes to volume or muted are picked up too.
    applyMasterVolume();
    // Index loop: a completion callback may start another sound.
    for (size_t i = 0; i < owned_.size(); ++i) {
        FlxSound* s = owned_[i].get();
        if (s->exists && s->active) {
            s->update(elapsed);
        }
    }
    // Swept after the loop, so no sound is destroyed while its own update() is running and a sound
    // restarted by its callback survives.
    std::erase_if(owned_, [this](const std::unique_ptr<FlxSound>& s) {
        return s.get() != music && s->autoDestroy && (s->finished_ || !s->exists);
    });
}

void FlxSoundFrontEnd::pause() {
    paused_ = true;
    platform::Audio::pauseAll();
}

void FlxSoundFrontEnd::resume() {
    paused_ = false;
    // This wakes the whole output, which is why the individually paused sounds must be paused
    // again below.
    platform::Audio::resumeAll();
    // Sounds paused on their own stay paused.
    for (const auto& s : owned_) {
        if (s->paused()) {
            if (s->streamed_) {
                platform::Audio::pauseMusic();
            } else {
                platform::Audio::pauseVoice(voiceOf(s->channel_, s->voiceSerial_));
            }
        }
    }
}

// The file cache is kept, so sounds loaded later need not be read or decoded again.
void FlxSoundFrontEnd::destroySounds(bool includePersistent) {
    if (includePersistent) {
        volumeDisplayTimer_ = 0;  // a full release ends the run's sound, its volume bar too
    }
    std::erase_if(owned_, [&](const std::unique_ptr<FlxSound>& s) {
        const bool release = includePersistent || !s->persist;
        if (release && s.get() == music) {
            music = nullptr;
        }
        return release;
    });
}

void FlxSoundFrontEnd::handleVolumeKeys() {
    if (volumeDisplayTimer_ > 0) {
        volumeDisplayTimer_ -= FlxG::elapsed;
        if (volumeDisplayTimer_ < 1e-9) {
            volumeDisplayTimer_ = 0;  // sixty steps of 1/60 s make exactly one second
        }
    }
    bool changed = false;
    if (FlxG::keys.justPressed(FlxKey::ZERO)) {
        muted = !muted;
        changed = true;
    }
    // PLUS and MINUS pressed together cancel to a step of 0, yet still unmute and show the bar.
    const double step = (FlxG::keys.justPressed(FlxKey::PLUS) ? 0.1 : 0.0) -
                        (FlxG::keys.justPressed(FlxKey::MINUS) ? 0.1 : 0.0);
    if (FlxG::keys.justPressed(FlxKey::PLUS) || FlxG::keys.justPressed(FlxKey::MINUS)) {
        // Rounded to tenths so that ten steps always reach the ends exactly.
        volume = std::clamp(std::round((volume + step) * 10.0) / 10.0, 0.0, 1.0);
        muted = false;
        changed = true;
    }
    if (changed) {
        volumeDisplayTimer_ = 1.0;
        applyMasterVolume();
    }
}

void FlxSoundFrontEnd::drawVolumeDisplay() {
    platform::Renderer* r = FlxG::renderer;
    if (volumeDisplayTimer_ <= 0 || r == nullptr) {
        return;
    }
    // Ten bars, lit up to the master volume, in a dark box at the top centre of the screen.
    constexpr float BAR_W = 5, kGap = 2, kPad = 4, kMaxH = 12;
    // 10 * 5 + 9 * 2 + 2 * 4 = 76 wide and 12 + 8 = 20 high; on a screen 640 wide the box starts
    // at 282.
    const float boxW = 10 * BAR_W + 9 * kGap + 2 * kPad;
    const float boxH = kMaxH + 2 * kPad;
    const float left = std::floor((static_cast<float>(FlxG::width) - boxW) / 2);
    const float top = 4;
    r->fillRect(left, top, boxW, boxH, 0xC0000000);
    const int lit = static_cast<int>(std::lround(masterVolume() * 10));
    for (int i = 0; i < 10; ++i) {
        // Heights grow by one from 3 to 12, and the offset below lines up the bars' lower edges.
        const float h = 3 + static_cast<float>(i) * (kMaxH - 3) / 9;
        const float bx = left + kPad + static_cast<float>(i) * (BAR_W + kGap);
        const float by = top + kPad + (kMaxH - h);
        r->fillRect(bx, by, BAR_W, h, i < lit ? 0xFFFFFFFF : 0xFF505050);
    }
}

bool FlxSoundFrontEnd::openDevice(bool wanted) {
    if (!wanted) {
        deviceAvailable = false;
        return false;
    }
    std::string why;
    if (!platform::Audio::open(FREQUENCY, CHANNELS, &why)) {
        platform::logWarning("no audio device (" + why + "); playing silently");
        deviceAvailable = false;
        return false;
    }
    deviceAvailable = true;
    applyMasterVolume();
    return true;
}

// Leaves deviceAvailable unset, so this front end's destructor will not close the device.
bool FlxSoundFrontEnd::openDeviceQuietly() {
    std::string why;
    return platform::Audio::open(FREQUENCY, CHANNELS, &why);
}

void FlxSoundFrontEnd::closeDevice() {
    // Voices and streams are stopped before the chunks they may be playing are freed, and all of
    // that before the device closes. The sounds' clocks keep running.
    for (const auto& s : owned_) {
        s->stopDevice();
        s->releaseStream();
    }
    for (auto& [path, file] : cache_) {
        platform::Audio::freeChunk(file.chunk);
        // Cleared along with decodeFailed so that chunkFor() decodes afresh once a device is open
        // again; the known length stays.
        file.chunk = nullptr;
        file.decodeFailed = false;
    }
    platform::Audio::close();
    deviceAvailable = false;
}

void FlxSoundFrontEnd::noteStarted(const FlxSound& sound) {
    // The volume is taken before the master volume, so muting does not change what is recorded.
    startedThisFrame.push_back({sound.path(), sound.getActualVolume()});
}

size_t FlxSoundFrontEnd::liveSounds() const {
    return owned_.size();
}

bool FlxSoundFrontEnd::owns(const FlxSound* sound) const {
    // Compares addresses without dereferencing, so a pointer to a sound already released can be
    // asked about.
    return std::any_of(owned_.begin(), owned_.end(),
                       [sound](const std::unique_ptr<FlxSound>& s) { return s.get() == sound; });
}

// References into the map stay valid as entries are added. Failures are not stored, so an unusable
// file is read again and throws again on the next call.
FlxSoundFrontEnd::CachedFile& FlxSoundFrontEnd::lookup(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) {
        return it->second;
    }
    std::string why;
    const std::optional<FlxMp3Info> info = FlxMp3Info::read(FlxAssets::resolve(path), &why);
    if (!info) {
        throw AssetError(path, why);
    }
    CachedFile file;
    file.length = info->duration;
    return cache_.emplace(path, file).first->second;
}

Mix_Chunk* FlxSoundFrontEnd::chunkFor(const std::string& path) {
    if (!platform::Audio::isOpen()) {
        return nullptr;
    }
    CachedFile& file = lookup(path);
    if (file.chunk == nullptr && !file.decodeFailed) {
        std::string why;
        file.chunk = platform::Audio::loadChunk(FlxAssets::resolve(path), &why);
        // Counts failed attempts as well.
        ++decodeCount_;
        if (file.chunk == nullptr) {
            // Once per file: its logic still runs, it is just not heard.
            file.decodeFailed = true;
            platform::logWarning(path + ": cannot decode (" + why + "); playing silently");
        }
    }
    return file.chunk;
}

void FlxSoundFrontEnd::applyMasterVolume() {
    platform::Audio::setEffectsMasterVolume(masterVolume());
    if (music != nullptr) {
        music->applyToDevice();
    }
}

}  // namespace flixel
