// Peak memory while music plays must not depend on how long the track is: music is streamed from
// the file, never decoded whole. Each measurement runs in a fresh child process (peak RSS only
// ever grows within one process), on SDL's dummy audio driver so that the mixer really decodes.
// The same long track decoded whole into memory is measured too, to show what streaming saves.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Audio.h"

namespace {

namespace fs = std::filesystem;

// Bytes of a leading Xing/Info tag frame (MPEG-1 Layer III), or 0. Its frame count would only
// describe the first copy of a repeated track, so the copies go without it.
size_t tagFrameLength(const std::string& b) {
    static const int kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    if (b.size() < 40 || static_cast<unsigned char>(b[0]) != 0xFF ||
        (static_cast<unsigned char>(b[1]) & 0xFE) != 0xFA) {
        return 0;
    }
    const auto h2 = static_cast<unsigned char>(b[2]);
    const int rate = rates[(h2 >> 2) & 3];
    const int bitrate = kbps[h2 >> 4];
    const bool mono = (static_cast<unsigned char>(b[3]) >> 6) == 3;
    const std::string tag = b.substr(mono ? 21 : 36, 4);
    if (rate == 0 || bitrate == 0 || (tag != "Xing" && tag != "Info")) {
        return 0;
    }
    return static_cast<size_t>(144 * bitrate * 1000 / rate + ((h2 >> 1) & 1));
}

// The game's level music repeated `copies` times: MP3 frames simply concatenate into a longer
// stream.
std::string makeTrack(int copies) {
    const std::string source = std::string(KORVESSA_BUILD_DIR) + "/assets/sounds/music.mp3";
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.erase(0, tagFrameLength(bytes));
    const fs::path out =
        fs::temp_directory_path() / ("korvessa_bench_music_x" + std::to_string(copies) + ".mp3");
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < copies; ++i) {
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return out.string();
}

enum class Mode { Stream, DecodeWhole };

// Plays the track for about a second of real time in a child; returns its peak RSS in kB (or
// -1), and the track's length in seconds through *seconds.
long peakRssKb(const std::string& path, Mode mode, double* seconds) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        double result[2] = {-1, 0};
        if (flixel::FlxG::sound.openDevice(true)) {
            if (mode == Mode::Stream) {
                flixel::FlxG::sound.playMusic(path, 1.0, true);
                result[1] = flixel::FlxG::sound.music->length();
            } else {
                std::string why;
                Mix_Chunk* chunk = platform::Audio::loadChunk(path, &why);
                platform::Audio::playChunk(chunk, 0, 1.0, 0.0);
            }
            for (int frame = 0; frame < 60; ++frame) {
                flixel::FlxG::sound.update(1.0 / 60);
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            result[0] = static_cast<double>(usage.ru_maxrss);
        }
        const ssize_t written = write(fds[1], result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(fds[1]);
    double result[2] = {-1, 0};
    const ssize_t got = read(fds[0], result, sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof result)) {
        return -1;
    }
    *seconds = result[1];
    return static_cast<long>(result[0]);
}

void measure(benchmark::State& state, int copies, Mode mode) {
    const std::string track = makeTrack(copies);
    long kb = -1;
    double seconds = 0;
    for (auto _ : state) {
        kb = peakRssKb(track, mode, &seconds);
    }
    std::error_code ec;
    const auto fileKb = static_cast<double>(fs::file_size(track, ec) / 1024);
    fs::remove(track, ec);
    if (kb < 0) {
        state.SkipWithError("no dummy audio device in the child process");
        return;
    }
    state.counters["peak_rss_kB"] = static_cast<double>(kb);
    state.counters["file_kB"] = fileKb;
    if (mode == Mode::Stream) {
        state.counters["track_s"] = seconds;
    }
}

void BM_MusicPeakRss_Short(benchmark::State& state) {
    measure(state, 1, Mode::Stream);
}
void BM_MusicPeakRss_Long(benchmark::State& state) {
    measure(state, 20, Mode::Stream);
}
void BM_DecodedWholePeakRss_Long(benchmark::State& state) {
    measure(state, 20, Mode::DecodeWhole);
}

BENCHMARK(BM_MusicPeakRss_Short)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicPeakRss_Long)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodedWholePeakRss_Long)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of one cached one-shot (load from the cache, start, trace) on the frame clock, as
// the bow pays for every arrow.
void BM_OneShotFromCache(benchmark::State& state) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    const std::string path = "assets/sounds/bow_release.mp3";
    flixel::FlxG::sound.play(path);  // the first play reads the file
    for (auto _ : state) {
        flixel::FlxG::sound.startedThisFrame.clear();
        benchmark::DoNotOptimize(flixel::FlxG::sound.play(path));
        if (flixel::FlxG::sound.liveSounds() > 1000) {
            state.PauseTiming();
            flixel::FlxG::sound.destroySounds(true);
            state.ResumeTiming();
        }
    }
    flixel::FlxG::sound.destroySounds(true);
}
BENCHMARK(BM_OneShotFromCache);

// One frame of the sound list with 50 live positional sounds (a full quiver in the air).
void BM_UpdateFiftySounds(benchmark::State& state) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    flixel::FlxObject listener(0, 0);
    for (int i = 0; i < 50; ++i) {
        flixel::FlxSound* s = flixel::FlxG::sound.load("assets/sounds/menu.mp3", 1.0, true);
        s->proximity(i * 10.0, 0, &listener, 800, true);
        s->play();
    }
    for (auto _ : state) {
        flixel::FlxG::sound.update(1.0 / 60);
    }
    flixel::FlxG::sound.destroySounds(true);
}
BENCHMARK(BM_UpdateFiftySounds);

}  // namespace

BENCHMARK_MAIN();
