#include <gtest/gtest.h>

#include <string>

#include "support/RunGame.h"
#include "support/ScopedEnv.h"

// The sound mixer and its decoders are loaded when the sound device opens, never at program
// start: the dynamic loader's own record (LD_DEBUG=files) of the real program says which
// libraries a run brought in.
namespace {

struct LoaderCase {
    const char* name;
    const char* arguments;
    bool mixerLoaded;
};

const LoaderCase kLoaderCases[] = {
    {"HeadlessRunNeverLoadsTheMixer", "--headless --frames 1", false},
    {"HeadlessLevelRunNeverLoadsTheMixer", "--headless --level 1 --frames 30", false},
    {"WindowedRunLoadsItWithTheDevice", "--frames 3", true},
};

class SoundLibrary : public testing::TestWithParam<LoaderCase> {};

TEST_P(SoundLibrary, IsLoadedOnlyWithTheSoundDevice) {
    const LoaderCase& c = GetParam();
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const ScopedEnv loader("LD_DEBUG", "files");
    const GameRunResult run = runGame(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The loader's record is there at all: SDL itself is always named.
    ASSERT_NE(run.output.find("file=libSDL2-2.0.so"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("file=libSDL2_mixer") != std::string::npos, c.mixerLoaded)
        << run.output;
    // Loaded late, the mixer still gives a working device.
    EXPECT_EQ(run.output.find("no audio device"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(EachRun, SoundLibrary, testing::ValuesIn(kLoaderCases),
                         [](const testing::TestParamInfo<LoaderCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
