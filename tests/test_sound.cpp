/*
 * Tests sound from the file upwards: reading an MP3's length from its frame headers, a single
 * FlxSound, the list and music track kept by FlxG::sound, and the device layer in platform::Audio.
 * The length read from the headers sets when a sound's clock ends, and that clock advances on
 * updates whether or not a device is open, so most tests count updates and need no audio hardware.
 * Tests that want a device choose an SDL driver through AudioDriverScope first and open the device
 * afterwards. FlxG::sound and the counters in platform::Audio are shared by the tests, so decode
 * counts are compared as differences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxRun.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxKey.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/sound/FlxMp3Info.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "support/Harness.h"

using flixel::AssetError;
using flixel::FlxG;
using flixel::FlxKey;
using flixel::FlxMp3Info;
using flixel::FlxSound;

namespace {

std::string fixture(const std::string& name) {
    return std::string(KORVESSA_FIXTURES) + "/sound/" + name;
}

// Durations the frame headers give: audio frames x samples per frame / sample rate.
const double kMpeg1Length = 21 * 1152 / 44100.0;  // the Info tag frame is not audio
// An MPEG-2 layer III frame holds 576 samples, half as many as an MPEG-1 frame. This comes to
// about 0.366 s, against 0.549 s for the MPEG-1 tone.
const double kMpeg2Length = 14 * 576 / 22050.0;

// A state that runs a hook in its update, where the game starts its sounds.
class HookState : public flixel::FlxState {
  public:
    // May be left empty. It runs after the base class update, in every update of the state until
    // it is replaced.
    std::function<void()> onUpdate;
    void update(double elapsed) override {
        flixel::FlxState::update(elapsed);
        // Calling an empty std::function throws, and most tests never set the hook.
        if (onUpdate) {
            onUpdate();
        }
    }
};

// Gives null when the current state is not a HookState. The state is looked up on each call
// because a switch replaces it.
HookState* hookState() {
    return dynamic_cast<HookState*>(FlxG::state);
}

Harness makeHarness() {
    return Harness([] { return std::make_unique<HookState>(); });
}

// Frames of 1/60 s until a clock started at 0 reaches `seconds`.
int framesFor(double seconds) {
    // The 1e-9 keeps a length that is a whole number of frames from being rounded up by
    // floating-point error. The MPEG-1 tone lasts 32.91 frames and gives 33; the MPEG-2 tone lasts
    // 21.94 and gives 22.
    return static_cast<int>(std::ceil(seconds * 60 - 1e-9));
}

// Puts the SDL audio driver choice back as it was when a test ends.
class AudioDriverScope {
  public:
    // SDL reads this variable when its audio starts, so the scope has to be created before the
    // device is opened. The old value is copied into a string because the pointer from getenv may
    // not survive the setenv below.
    explicit AudioDriverScope(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            saved_ = old;
            hadOld_ = true;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverScope() {
        // Sounds go first, while the device they may be playing on is still open; then the device;
        // and only then is the driver choice put back.
        FlxG::sound.destroySounds(true);
        FlxG::sound.closeDevice();
        if (hadOld_) {
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    std::string saved_;
    // Tells a variable that was not set from one set to an empty string, so that the destructor
    // removes it only in the first case.
    bool hadOld_ = false;
};

}  // namespace

// --- MP3 frame headers ------------------------------------------------------------------------

struct DurationCase {
    // One fixture with what its headers should add up to: the audio frames, the sample rate, and
    // the length in seconds that follows from them.
    const char* file;
    long frames;
    int sampleRate;
    double seconds;
};

class Mp3Duration : public ::testing::TestWithParam<DurationCase> {};

// Reads the file twice, once for the numbers and once through validateFile, so a file that can be
// measured must also be accepted for playing.
TEST_P(Mp3Duration, CountsFramesTimesSamplesOverRate) {
    const DurationCase& c = GetParam();
    std::string reason;
    const auto info = FlxMp3Info::read(fixture(c.file), &reason);
    ASSERT_TRUE(info.has_value()) << c.file << ": " << reason;
    EXPECT_EQ(info->frames, c.frames);
    EXPECT_EQ(info->sampleRate, c.sampleRate);
    EXPECT_NEAR(info->duration, c.seconds, 1e-9);
    EXPECT_TRUE(FlxSound::validateFile(fixture(c.file), &reason)) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Mp3Duration,
    ::testing::Values(DurationCase{"tone_mpeg1.mp3", 21, 44100, 21 * 1152 / 44100.0},
                      DurationCase{"tagged.mp3", 21, 44100, 21 * 1152 / 44100.0},  // ID3v2 skipped
                      DurationCase{"tone_mpeg2.mp3", 14, 22050, 14 * 576 / 22050.0},
                      DurationCase{"tone_mpeg25.mp3", 8, 8000, 8 * 576 / 8000.0}));

struct RejectCase {
    const char* file;
    // Needs to appear somewhere in the reason; the rest of the wording is free to change.
    const char* reasonPart;
};

class Mp3Reject : public ::testing::TestWithParam<RejectCase> {};

// Takes the reason from validateFile and then expects loadEmbedded to fail with that same reason
// behind the path, so the two ways of checking a file cannot drift apart.
TEST_P(Mp3Reject, GivesOneLineNamingTheFileAndProblem) {
    const RejectCase& c = GetParam();
    std::string reason;
    EXPECT_FALSE(FlxSound::validateFile(fixture(c.file), &reason));
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);

    FlxSound sound;
    // Written out as try and catch because the exception's path and text are checked as well as
    // its type. FAIL covers a load that does not throw.
    try {
        sound.loadEmbedded(fixture(c.file));
        FAIL() << c.file << " was accepted";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.path(), fixture(c.file));
        EXPECT_EQ(std::string(e.what()), fixture(c.file) + ": " + reason);
    }
    // The failed load leaves no path behind, and play on a sound with nothing loaded does not
    // start it.
    EXPECT_TRUE(sound.path().empty());
    sound.play();
    EXPECT_FALSE(sound.playing());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Reject,
                         ::testing::Values(RejectCase{"garbage.mp3", "no MP3"},
                                           RejectCase{"truncated.mp3", "truncated"},
                                           RejectCase{"id3_truncated.mp3", "ID3v2 tag runs past"},
                                           RejectCase{"empty.mp3", "empty file"},
                                           RejectCase{"no_such_file.mp3", "no such file"}));

TEST(Mp3Reject, ABadFileLeavesTheSoundAsItWas) {
    FlxSound sound;
    sound.loadEmbedded(fixture("tone_mpeg2.mp3"));
    sound.play();
    // The new file has to be judged before anything of the old one is given up: path, length and
    // playing state must all come through the exception unchanged.
    EXPECT_THROW(sound.loadEmbedded(fixture("garbage.mp3")), AssetError);
    EXPECT_EQ(sound.path(), fixture("tone_mpeg2.mp3"));
    EXPECT_NEAR(sound.length(), kMpeg2Length, 1e-9);
    EXPECT_TRUE(sound.playing());
}

TEST(Mp3Info, EveryCutOfARealFileIsReadSafelyAndNeverLongerThanTheWhole) {
    std::string reason;
    const auto whole = FlxMp3Info::read(fixture("tagged.mp3"), &reason);
    ASSERT_TRUE(whole.has_value());
    const auto bytes = flixel::FlxAssets::readFile(fixture("tagged.mp3"), &reason);
    ASSERT_TRUE(bytes.has_value());
    long previous = 0;
    // Tries every prefix, from no bytes at all up to and including the whole file, so a header,
    // tag or frame is cut at each possible byte.
    for (size_t cut = 0; cut <= bytes->size(); ++cut) {
        const auto part = FlxMp3Info::parse(bytes->data(), cut, &reason);
        // A prefix that cannot be parsed counts as 0 frames. That lets one rule cover all cuts:
        // with more bytes the count never falls, and it ends at the full count.
        const long frames = part ? part->frames : 0;
        EXPECT_GE(frames, previous) << "cut at " << cut;
        EXPECT_LE(frames, whole->frames) << "cut at " << cut;
        previous = frames;
    }
    EXPECT_EQ(previous, whole->frames);
}

TEST(Mp3Info, RandomBytesWithSyncWordsAreNotTakenForAudio) {
    // Sync words that do not chain into a stream of frames are noise.
    std::string noise(4096, '\0');
    // A sync word every 97 bytes with zeros between. The last one starts at 4074, so the two bytes
    // after it are still inside the 4096.
    for (size_t i = 0; i < noise.size(); i += 97) {
        noise[i] = static_cast<char>(0xFF);
        noise[i + 1] = static_cast<char>(0xFB);
        noise[i + 2] = static_cast<char>(0x50);
    }
    std::string reason;
    EXPECT_FALSE(FlxMp3Info::parse(noise.data(), noise.size(), &reason).has_value());
}

// The fixed seed makes every run use the same 300 buffers, so a failure can be repeated. Either
// outcome is accepted, but a success must have frames and a length, and a refusal must give a
// reason.
TEST(Mp3Info, SeededRandomBuffersNeverReadOutOfBounds) {
    // Half noise, half noise salted with plausible frame headers; the sanitizer build watches.
    flixel::FlxRandom random(42);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<size_t>(random.integer(0, 3000)), '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random.integer(0, 255));
        }
        // Salts only the odd rounds. The bound i + 4 < size leaves room for a whole four-byte
        // header and also skips buffers that are empty or very short.
        for (size_t i = 0; round % 2 == 1 && i + 4 < bytes.size(); i += random.integer(50, 400)) {
            bytes[i] = static_cast<char>(0xFF);
            bytes[i + 1] = static_cast<char>(0xFB);
        }
        std::string reason;
        const auto info = FlxMp3Info::parse(bytes.data(), bytes.size(), &reason);
        if (info) {
            EXPECT_GT(info->frames, 0);
            EXPECT_GT(info->duration, 0);
        } else {
            EXPECT_FALSE(reason.empty());
        }
    }
}

// Lists the files in the build directory but opens each by the relative path the game uses, so the
// asset lookup is tested along with the file.
TEST(Mp3Info, EveryShippedSoundReadsByItsGamePath) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVESSA_BUILD_DIR) + "/assets/sounds")) {
        if (entry.path().extension() != ".mp3") {
            continue;
        }
        const std::string gamePath = "assets/sounds/" + entry.path().filename().string();
        std::string reason;
        EXPECT_TRUE(FlxSound::validateFile(gamePath, &reason)) << gamePath << ": " << reason;
        FlxSound sound;
        sound.loadEmbedded(gamePath);
        EXPECT_GT(sound.length(), 0.1) << gamePath;
        ++files;
    }
    // Without a minimum, an empty or half-copied directory would pass, because the loop would have
    // nothing to check.
    EXPECT_GE(files, 13);
}

// --- proximity --------------------------------------------------------------------------------

struct ProximityCase {
    // Where the sound comes from. The volume below is the part left by distance alone, before the
    // sound's own volume is applied.
    double sourceX, sourceY;
    bool pan;
    double volume;
    double expectedPan;
};

class Proximity : public ::testing::TestWithParam<ProximityCase> {};

// The volume is 1 - distance / radius times the sound's own volume, and the pan is the sideways
// distance over the radius. A source at x = 500 is 400 from the listener: 1 - 400 / 800 = 0.5,
// heard at 0.8 * 0.5 = 0.4, with pan 0.5. Distances are taken from the listener's x and y and not
// from its middle, since a source at 100, 100 is at full volume.
TEST_P(Proximity, VolumeFallsWithDistanceAndPanFollowsTheSide) {
    const ProximityCase& c = GetParam();
    flixel::FlxObject listener(100, 100, 10, 10);
    FlxSound sound;
    sound.loadEmbedded(fixture("tone_mpeg1.mp3"));
    sound.volume = 0.8;
    sound.proximity(c.sourceX, c.sourceY, &listener, 800, c.pan);
    EXPECT_NEAR(sound.getActualVolume(), 0.8 * c.volume, 1e-9);
    EXPECT_NEAR(sound.pan(), c.expectedPan, 1e-9);
}

// The source at 580, 740 is 480 across and 640 down, which is exactly 800 away: silent, yet panned
// 480 / 800 = 0.6. At 1300 the pan would be 1.5 and is held at 1.
INSTANTIATE_TEST_SUITE_P(
    DistancesAndSides, Proximity,
    ::testing::Values(ProximityCase{100, 100, true, 1.0, 0.0},     // on the listener
                      ProximityCase{500, 100, true, 0.5, 0.5},     // half the radius, right
                      ProximityCase{-300, 100, true, 0.5, -0.5},   // half the radius, left
                      ProximityCase{100, 500, true, 0.5, 0.0},     // straight below: centred
                      ProximityCase{580, 740, true, 0.0, 0.6},     // exactly at the radius
                      ProximityCase{1300, 100, true, 0.0, 1.0},    // beyond: silent, hard right
                      ProximityCase{-300, 100, false, 0.5, 0.0}),  // panning off
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(Proximity, UpdateFollowsTheListenerAsItMoves) {
    flixel::FlxObject listener(0, 0);
    FlxSound sound;
    sound.loadEmbedded(fixture("tone_mpeg1.mp3"));
    sound.proximity(400, 0, &listener, 800, true);
    sound.play();
    // proximity works out the volume at once, so a sound starts at the right loudness without
    // waiting for an update.
    EXPECT_NEAR(sound.getActualVolume(), 0.5, 1e-9);
    listener.x = 400;
    sound.update(1.0 / 60);
    EXPECT_NEAR(sound.getActualVolume(), 1.0, 1e-9);
    EXPECT_NEAR(sound.pan(), 0.0, 1e-9);
    // The listener is now 600 to the right of the source: 1 - 600 / 800 = 0.25, and the pan is
    // -0.75 because the sound comes from the left.
    listener.x = 1000;
    sound.update(1.0 / 60);
    EXPECT_NEAR(sound.getActualVolume(), 0.25, 1e-9);
    EXPECT_NEAR(sound.pan(), -0.75, 1e-9);
}

// --- the sound clock and the front end's list -------------------------------------------------

TEST(SoundFrontEnd, OneShotLeavesTheListOnTheFrameItsClockPassesTheEnd) {
    Harness h = makeHarness();
    int completions = 0;
    FlxSound* s = FlxG::sound.play(fixture("tone_mpeg1.mp3"), 1.0, false, true,
                                   [&completions] { ++completions; });
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->length(), kMpeg1Length, 1e-9);
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
    const int frames = framesFor(kMpeg1Length);
    // 32 updates put the clock at 0.533 s, short of the 0.549 s the tone lasts. The 33rd passes
    // the end.
    h.step(frames - 1);
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
    EXPECT_TRUE(s->playing());
    EXPECT_NEAR(s->time(), (frames - 1) / 60.0, 1e-9);
    EXPECT_EQ(completions, 0);
    h.step();
    // The list has let the sound go, so s is not touched from here on; the callback's count is
    // what shows that it finished.
    EXPECT_EQ(FlxG::sound.liveSounds(), 0u);
    EXPECT_EQ(completions, 1);
}

TEST(SoundFrontEnd, LoadedButUnplayedOneShotsStayUntilTheyHavePlayed) {
    Harness h = makeHarness();
    FlxSound* s = FlxG::sound.load(fixture("tone_mpeg2.mp3"), 1.0, false, true);
    // 27 updates would be enough to end this tone of 22. The clock of a sound that was never
    // played stands still, so it stays in the list.
    h.step(framesFor(kMpeg2Length) + 5);
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
    s->play();
    h.step(framesFor(kMpeg2Length));
    EXPECT_EQ(FlxG::sound.liveSounds(), 0u);
}

TEST(SoundFrontEnd, PlayWithoutForceLeavesARunningSoundAlone) {
    Harness h = makeHarness();
    FlxSound* s = FlxG::sound.load(fixture("tone_mpeg1.mp3"));
    s->play();
    h.step(10);
    // Without force this must not rewind: the clock keeps its 10 updates. With force, below, it
    // goes back to 0.
    s->play();
    EXPECT_NEAR(s->time(), 10 / 60.0, 1e-9);
    s->play(true);
    EXPECT_DOUBLE_EQ(s->time(), 0.0);
}

TEST(SoundFrontEnd, LoopedSoundWrapsItsClockAndKeepsPlaying) {
    Harness h = makeHarness();
    int loops = 0;
    FlxSound* s =
        FlxG::sound.play(fixture("tone_mpeg2.mp3"), 1.0, true, true, [&loops] { ++loops; });
    // 66 updates are 1.1 s, just over three lengths of 0.366 s, so the end is passed exactly three
    // times. The completion callback runs at each wrap although the sound goes on.
    h.step(3 * framesFor(kMpeg2Length));
    EXPECT_TRUE(s->playing());
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
    EXPECT_EQ(loops, 3);
    EXPECT_LT(s->time(), kMpeg2Length);
}

TEST(SoundFrontEnd, TraceListsSoundsStartedInThisUpdateWithTheirHeardVolume) {
    Harness h = makeHarness();
    flixel::FlxObject listener(0, 0);
    FlxSound* guard = nullptr;
    // Sounds are started from inside the state's update, as the game does it, so this also checks
    // that the list of started sounds is not emptied between that update and the end of the step.
    hookState()->onUpdate = [&] {
        if (FlxG::frameCount == 2) {
            FlxG::sound.play(fixture("tone_mpeg1.mp3"), 0.5);
            guard = FlxG::make<FlxSound>();
            guard->loadEmbedded(fixture("tone_mpeg2.mp3"));
            // Set before play, so the start is recorded with the volume as heard at a distance of
            // 200: 1 - 200 / 800 = 0.75.
            guard->proximity(200, 0, &listener, 800, true);
            guard->play();
        }
    };
    h.step();
    EXPECT_TRUE(FlxG::sound.startedThisFrame.empty());
    h.step();
    // Both sounds are listed in the order they were started, including the one the front end does
    // not own.
    ASSERT_EQ(FlxG::sound.startedThisFrame.size(), 2u);
    EXPECT_EQ(FlxG::sound.startedThisFrame[0].path, fixture("tone_mpeg1.mp3"));
    EXPECT_NEAR(FlxG::sound.startedThisFrame[0].volume, 0.5, 1e-9);
    EXPECT_EQ(FlxG::sound.startedThisFrame[1].path, fixture("tone_mpeg2.mp3"));
    EXPECT_NEAR(FlxG::sound.startedThisFrame[1].volume, 0.75, 1e-9);
    // The state's own sound is not the front end's: it is not in its list.
    EXPECT_FALSE(FlxG::sound.owns(guard));
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
    // The list covers one update only: a step that starts nothing leaves it empty, even though the
    // earlier sounds are still playing.
    h.step();
    EXPECT_TRUE(FlxG::sound.startedThisFrame.empty());
}

TEST(SoundFrontEnd, HundredPlaysOfOneEffectReadTheFileOnce) {
    Harness h = makeHarness();
    for (int i = 0; i < 100; ++i) {
        FlxG::sound.play(fixture("tone_mpeg1.mp3"));
    }
    // No update has run, so none of the hundred can have finished; all of them share one cached
    // file.
    EXPECT_EQ(FlxG::sound.liveSounds(), 100u);
    const size_t files = FlxG::sound.cachedFiles();
    FlxG::sound.play(fixture("tone_mpeg1.mp3"));
    EXPECT_EQ(FlxG::sound.cachedFiles(), files);
}

// --- the music track --------------------------------------------------------------------------

TEST(Music, SurvivesAStateSwitchWhileOneShotsAreReleased) {
    Harness h = makeHarness();
    FlxG::sound.playMusic(fixture("tone_mpeg1.mp3"), 0.1, true);
    FlxSound* music = FlxG::sound.music;
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->persist);
    FlxG::sound.play(fixture("tone_mpeg2.mp3"));
    h.step(5);
    // The step after this carries out the switch. The one-shot has played 6 of its 22 updates by
    // then, so it leaves because of the switch and not because it ended. The music's clock goes
    // from 5 to 6 without a gap.
    FlxG::switchTo<HookState>();
    h.step();
    EXPECT_EQ(FlxG::sound.music, music);
    EXPECT_TRUE(music->playing());
    EXPECT_NEAR(music->time(), 6 / 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(music->volume, 0.1);
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);  // only the music is left
    EXPECT_EQ(music->path(), fixture("tone_mpeg1.mp3"));
}

// The first call makes the track and later calls return the same object, stopped and rewound.
// Pointers to the music therefore stay valid across a change of track.
TEST(Music, RecycleMusicStopsTheTrackAndPlayRestartsItFromTheTop) {
    Harness h = makeHarness();
    EXPECT_EQ(FlxG::sound.music, nullptr);
    FlxSound* first = FlxG::sound.recycleMusic();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FlxG::sound.music, first);
    EXPECT_TRUE(first->persist);
    EXPECT_FALSE(first->playing());
    first->loadEmbedded(fixture("tone_mpeg1.mp3"));
    first->volume = 0.1;
    first->looped = true;
    first->play();
    h.step(20);

    FlxSound* again = FlxG::sound.recycleMusic();
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->playing());
    EXPECT_DOUBLE_EQ(again->time(), 0.0);
    // Loading a second file into the same object must not bring back the old clock: one update
    // after play it stands at 1/60.
    again->loadEmbedded(fixture("tone_mpeg2.mp3"));
    again->play();
    h.step();
    EXPECT_TRUE(again->playing());
    EXPECT_NEAR(again->time(), 1 / 60.0, 1e-9);
    EXPECT_EQ(FlxG::sound.liveSounds(), 1u);
}

// A track that is stopped is not taken for a finished sound: it keeps its place through the
// switch, and FlxG::sound.music still points to it.
TEST(Music, StoppedMusicStaysForReuseAcrossSwitches) {
    Harness h = makeHarness();
    FlxG::sound.playMusic(fixture("tone_mpeg1.mp3"));
    FlxSound* music = FlxG::sound.music;
    music->stop();
    FlxG::switchTo<HookState>();
    h.step();
    EXPECT_EQ(FlxG::sound.music, music);
    EXPECT_FALSE(music->playing());
}

// --- device, pause, volume keys ---------------------------------------------------------------

TEST(AudioDevice, HeadlessRunsOpenNoDeviceAndWarnNothing) {
    // Warnings have to be on while standard error is captured, or an empty capture would prove
    // nothing. They are turned off again for the tests that follow.
    platform::setWarningsEnabled(true);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(FlxG::sound.openDevice(false));
    const std::string err = ::testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(FlxG::sound.deviceAvailable);
}

TEST(AudioDevice, MissingDeviceGivesOneWarningAndEverythingRunsSilently) {
    // SDL knows no driver by this name, so opening fails the same way on every machine, with or
    // without a sound card.
    AudioDriverScope driver("no-such-audio-driver");
    platform::setWarningsEnabled(true);
    ::testing::internal::CaptureStderr();
    const bool opened = FlxG::sound.openDevice(true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);
    EXPECT_FALSE(opened);
    // rfind with position 0 looks only at the start of the text, so this checks that the message
    // begins with these words.
    EXPECT_EQ(err.rfind("korvessa: warning: no audio device (", 0), 0u) << err;
    EXPECT_NE(err.find("); playing silently\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

    FlxSound* s = FlxG::sound.play(fixture("tone_mpeg2.mp3"));
    // playing speaks of the sound's clock, audible of a real channel on the device. Without a
    // device the first is still true and the second is not.
    EXPECT_TRUE(s->playing());
    EXPECT_FALSE(s->audible());
    // No harness runs here, so the front end is updated by hand. After 22 updates the silent sound
    // leaves the list, just as an audible one would.
    for (int i = 0; i < framesFor(kMpeg2Length); ++i) {
        FlxG::sound.update(1.0 / 60);
    }
    EXPECT_EQ(FlxG::sound.liveSounds(), 0u);
}

// ALSA with no sound card, or no default device (here: a configuration that defines none, so the
// case is the same on a machine with a card), prints eight lines of its own; the player gets
// only our warning.
TEST(AudioDevice, AlsaWithoutADeviceAddsNoLinesToTheWarning) {
    AudioDriverScope driver("alsa");
    // Has to be set before the device is opened, since that is when ALSA reads its configuration.
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    platform::setWarningsEnabled(true);
    ::testing::internal::CaptureStderr();
    const bool opened = FlxG::sound.openDevice(true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_FALSE(opened);
    EXPECT_EQ(err.rfind("korvessa: warning: no audio device (", 0), 0u) << err;
    // Exactly one line: anything ALSA printed itself would show up here as further line breaks.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(AudioDevice, WithADeviceTheLogicIsTheSameAndEffectsDecodeOnce) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDevice(true)) << "the dummy SDL audio driver is missing";
    // The counter runs on from test to test, so only the difference from this point means
    // anything.
    const long decodedBefore = FlxG::sound.decodeCount();
    FlxSound* watched = FlxG::sound.play(fixture("tone_mpeg1.mp3"));
    EXPECT_TRUE(watched->audible());
    // More than there are channels: the rest play silently, on the same clock.
    for (int i = 0; i < 99; ++i) {
        FlxG::sound.play(fixture("tone_mpeg1.mp3"));
    }
    EXPECT_EQ(FlxG::sound.decodeCount() - decodedBefore, 1);
    // The voices fill every channel and stop there. The sounds left over have no voice but stay in
    // the list.
    EXPECT_EQ(platform::Audio::playingVoices(), platform::Audio::CHANNELS);
    int finishedAt = -1;
    // The limit of 40 is a little above the 33 updates expected, so the loop ends even if a sound
    // never leaves.
    for (int frame = 1; frame <= 40 && finishedAt < 0; ++frame) {
        FlxG::sound.update(1.0 / 60);
        if (FlxG::sound.liveSounds() == 0) {
            finishedAt = frame;
        }
    }
    // All hundred leave by the 33rd update, those with a channel and those without, because the
    // clock decides and not the mixer.
    EXPECT_EQ(finishedAt, framesFor(kMpeg1Length));
    EXPECT_EQ(platform::Audio::playingVoices(), 0);
}

TEST(AudioDevice, AStateOwnedSoundDestroyedMidPlayStopsItsChannel) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDevice(true));
    auto shout = std::make_unique<FlxSound>();
    shout->loadEmbedded(fixture("tone_mpeg1.mp3"), true);
    shout->play();
    auto other = std::make_unique<FlxSound>();
    other->loadEmbedded(fixture("tone_mpeg2.mp3"), true);
    other->play();
    EXPECT_TRUE(shout->audible());
    EXPECT_EQ(platform::Audio::playingVoices(), 2);
    // Destroying the sound must also free its channel, since no front end list does it for a sound
    // owned elsewhere. The other voice has to go on untouched.
    shout.reset();
    EXPECT_EQ(platform::Audio::playingVoices(), 1);
    EXPECT_TRUE(other->audible());
}

// A voice is a handle to one playing of a sound and not just a channel number. After the channel
// passes to another sound, the old handle must do nothing.
TEST(AudioDevice, AStaleVoiceNeverStopsTheSoundThatTookItsChannelOver) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDevice(true));
    std::string why;
    Mix_Chunk* chunk = platform::Audio::loadChunk(fixture("tone_mpeg1.mp3"), &why);
    ASSERT_NE(chunk, nullptr) << why;
    const platform::AudioVoice first = platform::Audio::playChunk(chunk, -1, 1.0, 0.0);
    ASSERT_TRUE(first.valid());
    platform::Audio::stopVoice(first);
    const platform::AudioVoice second = platform::Audio::playChunk(chunk, -1, 1.0, 0.0);
    // The test only means something if the second sound took over the very channel the first one
    // had.
    ASSERT_EQ(second.channel, first.channel);
    // Both calls use the old handle. If they went by channel number alone, the second sound would
    // be stopped or silenced.
    platform::Audio::stopVoice(first);
    platform::Audio::setVoice(first, 0.0, 1.0);
    EXPECT_TRUE(platform::Audio::voicePlaying(second));
    EXPECT_FALSE(platform::Audio::voicePlaying(first));
    // The voice plays from the chunk's samples, so it is stopped before the chunk is freed.
    platform::Audio::stopVoice(second);
    platform::Audio::freeChunk(chunk);
}

TEST(AudioDevice, MusicIsStreamedNotDecoded) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDevice(true));
    const long decodedBefore = FlxG::sound.decodeCount();
    FlxG::sound.playMusic(fixture("tone_mpeg1.mp3"), 0.5, true);
    EXPECT_TRUE(FlxG::sound.music->audible());
    // Effects are decoded whole into memory and counted; music is read as it plays, so the counter
    // must not move.
    EXPECT_EQ(FlxG::sound.decodeCount(), decodedBefore);
    FlxG::sound.music->stop();
    EXPECT_FALSE(FlxG::sound.music->audible());
}

// What the game does while its start-up check runs: the device opened ahead and the music
// decoded whole on another thread. Played afterwards, music checked so is not decoded again; a
// file changed since is, and so is one the decoder complained about, which then gets its one
// warning and stays silent, with nothing of the decoder's on standard error.
TEST(AudioDevice, MusicCheckedAheadOnAnotherThreadIsNotDecodedAgainWhenPlayed) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDeviceQuietly());
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("korvessa_music_ahead_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string clean = (dir / "clean.mp3").string();
    const std::string damaged = (dir / "damaged.mp3").string();
    std::filesystem::copy_file(fixture("tone_mpeg1.mp3"), clean,
                               std::filesystem::copy_options::overwrite_existing);
    {
        // MPEG-1 layer III frame headers (128 kbit/s, 44.1 kHz), each followed by the rest of
        // its 417-byte frame in seeded noise: the decoder complains about every frame.
        std::ofstream out(damaged, std::ios::binary);
        // A fixed seed, so the damaged file has the same bytes in every run.
        flixel::FlxRandom noise(7);
        for (int frame = 0; frame < 300; ++frame) {
            out << '\xFF' << '\xFB' << '\x90' << '\x64';
            // 4 bytes of header and 413 of noise make up the 417-byte frame, so each next header
            // stands exactly where the one before says it will.
            for (int i = 0; i < 413; ++i) {
                out << static_cast<char>(noise.next() & 0xFF);
            }
        }
    }
    std::thread ahead([&] {
        platform::Audio::checkMusic(clean);
        platform::Audio::checkMusic(damaged);
        // Called on the checking thread itself, as the last thing it does with the audio layer.
        platform::Audio::leaveThread();
    });
    // Both checks are finished before any file is opened below, so the counts there do not depend
    // on how the threads are scheduled.
    ahead.join();

    // Opens the file and frees it again, giving back whether it opened and how many whole decodes
    // that took. The music is not kept, so a second call that needs no decode shows the result of
    // the check was remembered.
    auto decodesToOpen = [](const std::string& path, std::string* why) {
        const long before = platform::Audio::wholeDecodes();
        Mix_Music* music = platform::Audio::openMusic(path, why);
        const long made = platform::Audio::wholeDecodes() - before;
        platform::Audio::freeMusic(music);
        return std::make_pair(music != nullptr, made);
    };
    std::string why;
    EXPECT_EQ(decodesToOpen(clean, &why), std::make_pair(true, 0L)) << why;

    // Changed since it was checked (here only its time): decoded again, once.
    const auto stamp = std::filesystem::last_write_time(clean);
    // The content is the same, but a changed time is enough to make the earlier result worthless.
    // The first open decodes again and the second relies on that new result.
    std::filesystem::last_write_time(clean, stamp + std::chrono::seconds(5));
    EXPECT_EQ(decodesToOpen(clean, &why), std::make_pair(true, 1L)) << why;
    EXPECT_EQ(decodesToOpen(clean, &why), std::make_pair(true, 0L)) << why;

    ::testing::internal::CaptureStderr();
    // The earlier check does not stand in for a damaged file: opening it decodes once more and
    // fails. The reason comes back in why, and standard error stays empty.
    EXPECT_EQ(decodesToOpen(damaged, &why), std::make_pair(false, 1L));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    std::filesystem::remove_all(dir);
}

// Closing the device does not wait for a whole decode under way on another thread: the decode is
// given up, nothing is said, and the file, not known to decode cleanly, is decoded again when it is
// played. (A copy decoded to its end ahead is not: the long file itself decodes cleanly.)
TEST(AudioDevice, ClosingTheDeviceCallsOffADecodeUnderWayOnAnotherThread) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDeviceQuietly());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("korvessa_music_called_off_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string whole = (dir / "whole.mp3").string();
    const std::string cut = (dir / "cut.mp3").string();
    {
        // 100 s of the tone: its audio frames (after the 208-byte tag frame) 200 times over.
        std::ifstream in(fixture("tone_mpeg1.mp3"), std::ios::binary);
        const std::string tone((std::istreambuf_iterator<char>(in)), {});
        // The tone must be longer than its tag frame, or substr would return nothing and the files
        // written below would be empty.
        ASSERT_GT(tone.size(), 208u);
        // Two files with the same content: one is decoded to its end as a control, the other is
        // interrupted.
        for (const std::string& path : {whole, cut}) {
            std::ofstream out(path, std::ios::binary);
            for (int i = 0; i < 200; ++i) {
                out << tone.substr(208);
            }
        }
    }
    auto decodesToOpen = [](const std::string& path, std::string* why) {
        const long before = platform::Audio::wholeDecodes();
        Mix_Music* music = platform::Audio::openMusic(path, why);
        const long made = platform::Audio::wholeDecodes() - before;
        platform::Audio::freeMusic(music);
        return std::make_pair(music != nullptr, made);
    };
    // Shows that a finished check of this content saves the later decode. The one decode expected
    // of the cut file further down can then only come from its check having been called off.
    std::thread control([&] {
        platform::Audio::checkMusic(whole);
        platform::Audio::leaveThread();
    });
    control.join();
    std::string why;
    EXPECT_EQ(decodesToOpen(whole, &why), std::make_pair(true, 0L)) << why;

    // Marks the file as awaiting a check before the thread exists, so there is no moment at which
    // it looks unannounced.
    platform::Audio::expectMusic(cut);
    const long before = platform::Audio::wholeDecodes();
    ::testing::internal::CaptureStderr();
    std::thread ahead([&] {
        platform::Audio::checkMusic(cut);
        platform::Audio::leaveThread();
    });
    // The count goes up when a decode begins, not when it ends, so leaving this loop means the
    // other thread is in the middle of one. The file is long so that closing the device falls
    // inside it.
    while (platform::Audio::wholeDecodes() == before) {
        std::this_thread::yield();  // until its decode is under way
    }
    // Closed before the join on purpose: the close has to end the decode, not wait for it.
    FlxG::sound.closeDevice();
    ahead.join();
    // A check that was given up must still clear the waiting mark, or music that waits for its
    // check would never start.
    EXPECT_FALSE(platform::Audio::musicPending(cut));
    ASSERT_TRUE(FlxG::sound.openDeviceQuietly());
    EXPECT_EQ(decodesToOpen(cut, &why), std::make_pair(true, 1L)) << why;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove_all(dir);
}

// The first screen does not wait for its music: while the file is still to be checked ahead on
// another thread, playing it opens nothing and decodes nothing on the game's thread; the track's
// clock runs, and once the check is done the next update starts the stream where the clock is,
// without a second decode.
TEST(AudioDevice, MusicStillCheckedAheadStartsWhenItIsReady) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDevice(true));
    // A copy of its own: not known to decode cleanly from another test.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("korvessa_music_waits_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "waits.mp3").string();
    std::filesystem::copy_file(fixture("tone_mpeg1.mp3"), path,
                               std::filesystem::copy_options::overwrite_existing);
    // The audio layer is given the resolved path here and in the check, while playMusic gets the
    // plain one, so the music starts only if both lead to the same file.
    platform::Audio::expectMusic(flixel::FlxAssets::resolve(path));
    EXPECT_TRUE(platform::Audio::musicPending(flixel::FlxAssets::resolve(path)));
    const long before = platform::Audio::wholeDecodes();
    FlxG::sound.playMusic(path, 0.5, true);
    for (int i = 0; i < 5; ++i) {
        FlxG::sound.update(1.0 / 60);
    }
    EXPECT_EQ(platform::Audio::wholeDecodes(), before) << "decoded on the game's thread";
    // The stream has not started, yet the track counts as playing because its clock runs. Game
    // code sees no difference while the check is pending.
    EXPECT_FALSE(platform::Audio::musicPlaying());
    EXPECT_TRUE(FlxG::sound.music->playing());
    std::thread ahead([&] {
        platform::Audio::checkMusic(flixel::FlxAssets::resolve(path));
        platform::Audio::leaveThread();
    });
    ahead.join();
    EXPECT_FALSE(platform::Audio::musicPending(flixel::FlxAssets::resolve(path)));
    EXPECT_EQ(platform::Audio::wholeDecodes(), before + 1);  // the check's own
    // The finished check starts nothing by itself. The next update finds the file ready and opens
    // the stream on the game's thread.
    FlxG::sound.update(1.0 / 60);
    EXPECT_TRUE(platform::Audio::musicPlaying());
    EXPECT_EQ(platform::Audio::wholeDecodes(), before + 1);  // and no other
    // The stream is reading the copied file, so the music is released before the directory is
    // removed. The driver scope would do that only afterwards.
    FlxG::sound.destroySounds(true);
    std::filesystem::remove_all(dir);
}

// The game's run begins with a fresh sound system: a device opened ahead of it, while the start-up
// check ran, is not closed by the sound system of before, and the game's own takes it up.
TEST(AudioDevice, ADeviceOpenedAheadOfTheGameStaysOpenForIt) {
    AudioDriverScope driver("dummy");
    ASSERT_TRUE(FlxG::sound.openDeviceQuietly());
    EXPECT_FALSE(FlxG::sound.deviceAvailable);  // (opened quietly: not this front end's yet)
    {
        const flixel::FlxRun::Scope run;
        // The scope has replaced the sound system, but the device below it must have stayed open.
        // openDevice then takes it over, which is when deviceAvailable turns true.
        EXPECT_TRUE(platform::Audio::isOpen());
        EXPECT_TRUE(FlxG::sound.openDevice(true));
        EXPECT_TRUE(FlxG::sound.deviceAvailable);
    }
    // The game's run closed it as it ended.
    EXPECT_FALSE(platform::Audio::isOpen());
}

TEST(SoundFrontEnd, PauseStopsEveryClockUntilResume) {
    Harness h = makeHarness();
    FlxSound* s = FlxG::sound.play(fixture("tone_mpeg1.mp3"));
    // This sound is not in the front end's list, and h.step does not update it. Its clock is still
    // at 0 when the pause begins.
    auto own = std::make_unique<FlxSound>();
    own->loadEmbedded(fixture("tone_mpeg1.mp3"));
    own->play();
    h.step(3);
    FlxG::sound.pause();
    for (int i = 0; i < 10; ++i) {
        FlxG::sound.update(1.0 / 60);
        own->update(1.0 / 60);
    }
    EXPECT_NEAR(s->time(), 3 / 60.0, 1e-9);
    // own is updated by hand ten times during the pause and must not move, so the pause also holds
    // for sounds the front end does not own.
    EXPECT_NEAR(own->time(), 0.0, 1e-9);
    FlxG::sound.resume();
    h.step();
    // Resuming goes on from the third update: one more step gives 4/60, with none of the paused
    // time added.
    EXPECT_NEAR(s->time(), 4 / 60.0, 1e-9);
}

TEST(VolumeKeys, ZeroMutesAndUnmutesPlusAndMinusStepByATenthWithinBounds) {
    Harness h = makeHarness();
    EXPECT_DOUBLE_EQ(FlxG::sound.volume, 1.0);
    h.tap(FlxKey::ZERO);
    h.step();
    EXPECT_TRUE(FlxG::sound.muted);
    EXPECT_DOUBLE_EQ(FlxG::sound.masterVolume(), 0.0);
    // One more step between the taps lets the key come up, so that the second tap counts as a new
    // press.
    h.step();
    h.tap(FlxKey::ZERO);
    h.step();
    EXPECT_FALSE(FlxG::sound.muted);

    struct Press {
        FlxKey key;
        int times;
        double expected;
    };
    // Each row starts from the volume the one before left. Two presses up from 1.0 stay at 1.0,
    // three down give 0.7, one up 0.8, twelve down stop at 0, and five up give 0.5. The exact
    // comparison means the steps must not gather rounding error.
    const Press presses[] = {{FlxKey::PLUS, 2, 1.0},
                             {FlxKey::MINUS, 3, 0.7},
                             {FlxKey::PLUS, 1, 0.8},
                             {FlxKey::MINUS, 12, 0.0},
                             {FlxKey::PLUS, 5, 0.5}};
    for (const Press& p : presses) {
        for (int i = 0; i < p.times; ++i) {
            h.tap(p.key);
            h.step(2);
        }
        EXPECT_DOUBLE_EQ(FlxG::sound.volume, p.expected) << flixel::flxKeyName(p.key);
    }
    // Stepping the volume while muted brings the sound back.
    h.tap(FlxKey::ZERO);
    h.step(2);
    // The volume was 0.5 when it was muted. One step down gives 0.4 and also lifts the mute, so
    // the master volume is 0.4 and not 0.
    h.tap(FlxKey::MINUS);
    h.step(2);
    EXPECT_FALSE(FlxG::sound.muted);
    EXPECT_DOUBLE_EQ(FlxG::sound.masterVolume(), 0.4);
}

TEST(VolumeKeys, TheBarShowsForAboutASecondAfterAChange) {
    Harness h = makeHarness();
    const platform::Image before = h.screenshot();
    h.tap(FlxKey::MINUS);
    h.step();
    EXPECT_TRUE(FlxG::sound.volumeDisplayVisible());
    const platform::Image shown = h.screenshot();
    EXPECT_NE(shown, before);
    // Nine lit bars of ten at the top centre of the screen.
    int lit = 0;
    // Row 18 cuts through all the bars. Each lit bar is 5 pixels wide and pure white, so a volume
    // of 0.9 gives 9 * 5 = 45 such pixels.
    for (int x = 0; x < 640; ++x) {
        lit += shown.getPixel(x, 18) == 0xFFFFFFFF ? 1 : 0;
    }
    EXPECT_EQ(lit, 9 * 5);
    // 59 updates after the change the bar still shows, and after 61 it is gone, which leaves one
    // update of slack on either side of a second.
    h.step(58);
    EXPECT_TRUE(FlxG::sound.volumeDisplayVisible());
    h.step(2);
    EXPECT_FALSE(FlxG::sound.volumeDisplayVisible());
    // The whole screen has to match the first picture again, so the bar may leave no trace behind.
    EXPECT_EQ(h.screenshot(), before);
}
