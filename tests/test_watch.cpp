// `korvessa --map FILE --watch`: a save of the map or its tile sheet reloads the level in place,
// within a second. Driven headless: the test saves the fixture files between updates, the way an
// editor does (written in place, or written aside and renamed over), and steps the real play
// state until the reload shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxKey.h"
#include "flixel/tile/FlxTilemap.h"
#include "game/entities/Player.h"
#include "game/run/CommandLine.h"
#include "game/screens/PlayState.h"
#include "game/screens/WatchBand.h"
#include "platform/Log.h"
#include "support/Harness.h"
#include "support/RunGame.h"

namespace fs = std::filesystem;
using flixel::FlxG;
using flixel::FlxKey;

namespace {

enum class Save { InPlace, RenameOver };

const char* saveName(Save how) {
    return how == Save::InPlace ? "InPlace" : "RenameOver";
}

// The archer's start in the fixture maps, and the cells that tell the saves apart.
constexpr double START_X = 32;
constexpr int PILLAR_COLUMN = 25, PILLAR_ROW = 10;
constexpr int WALL_COLUMN = 8, WALL_ROW = 5;
// The floor tile's colour in tiles.png and in tiles_alt.png.
constexpr uint32_t FLOOR = 0xFFC82828;
constexpr uint32_t FLOOR_ALT = 0xFF8C3CC8;

class WatchTest : public ::testing::TestWithParam<Save> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("korvessa-watch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        map = (dir / "mine.tmx").string();
        save("base.tmx", "mine.tmx", Save::InPlace);
        save("tiles.png", "tiles.png", Save::InPlace);

        GameOptions options;
        options.mapFile = map;
        options.watch = true;
        harness = std::make_unique<GameHarness>(
            []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); }, 1,
            options);
        // A new state can land where the old one was, so states are told apart by count.
        flixel::FlxG::signals.postStateSwitch.add([this] { ++switches; });
        harness->step();
        ASSERT_NE(play(), nullptr);
    }

    void TearDown() override {
        harness.reset();
        fs::remove_all(dir);
    }

    PlayState* play() const { return harness->state<PlayState>(); }
    int switches = 0;  // states made since the harness's first

    // Saves a fixture over a file of the level, as an editor would; every save gets a later
    // time stamp than the one before, as saves a second apart do.
    void save(const std::string& fixture, const std::string& name, Save how) {
        std::ifstream in(std::string(KORVESSA_FIXTURES) + "/watch/" + fixture, std::ios::binary);
        ASSERT_TRUE(in) << fixture;
        std::stringstream bytes;
        bytes << in.rdbuf();
        const fs::path target = dir / name;
        const fs::path written = how == Save::InPlace ? target : dir / (name + ".saving");
        {
            std::ofstream out(written, std::ios::binary | std::ios::trunc);
            out << bytes.str();
        }
        if (how == Save::RenameOver) {
            fs::rename(written, target);
        }
        fs::last_write_time(target, stamp += std::chrono::seconds(1));
    }

    // Walks the archer right for some updates and lets him stand.
    void walkRight(int updates) {
        harness->keyDown(FlxKey::D);
        harness->step(updates);
        harness->keyUp(FlxKey::D);
        harness->step(20);
    }

    // Steps until `shown` holds; the number of updates it took, or -1 after `limit` updates.
    int stepUntil(const std::function<bool()>& shown, int limit = 120) {
        for (int updates = 1; updates <= limit; ++updates) {
            harness->step();
            if (play() != nullptr && shown()) {
                return updates;
            }
        }
        return -1;
    }

    bool hasPillar() const { return play()->levelCollide->getTile(PILLAR_COLUMN, PILLAR_ROW) != 0; }
    bool hasWall() const { return play()->levelCollide->getTile(WALL_COLUMN, WALL_ROW) != 0; }

    // The colour of the floor tile under the archer's start, on screen.
    uint32_t floorColour() {
        const platform::Image shot = harness->screenshot();
        const flixel::FlxCamera& camera = *FlxG::camera;
        return shot.getPixel(static_cast<int>(START_X + 8 + camera.x - camera.scroll.x),
                             static_cast<int>(11 * 16 + 8 + camera.y - camera.scroll.y)) |
               0xFF000000u;
    }

    // Whether the top-left corner of the screen shows the watch's band.
    bool bandShown() {
        const platform::Image shot = harness->screenshot();
        const uint32_t corner = shot.getPixel(1, 1) & 0xFFFFFFu;
        const uint32_t band = velmoor::WatchBand::BAND_COLOR & 0xFFFFFFu;
        auto near = [](uint32_t a, uint32_t b, int shift) {
            return std::abs(static_cast<int>((a >> shift) & 0xFF) -
                            static_cast<int>((b >> shift) & 0xFF)) <= 24;
        };
        return near(corner, band, 16) && near(corner, band, 8) && near(corner, band, 0);
    }

    static inline int counter = 0;
    fs::path dir;
    std::string map;
    fs::file_time_type stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::unique_ptr<GameHarness> harness;
};

TEST_P(WatchTest, ASaveElsewhereReloadsWithTheArcherWhereHeStood) {
    walkRight(45);
    const double x = play()->tobb->x;
    const double y = play()->tobb->y;
    ASSERT_GT(x, START_X + 50);
    ASSERT_FALSE(hasPillar());

    save("pillar.tmx", "mine.tmx", GetParam());
    const int took = stepUntil([&] { return hasPillar(); });
    ASSERT_GT(took, 0) << "the level never reloaded";
    EXPECT_LE(took, 60) << "within a second";
    // Where he stood (he was still slowing down by a hair), not at the start.
    EXPECT_NEAR(play()->tobb->x, x, 0.5);
    EXPECT_NEAR(play()->tobb->y, y, 0.5);
    EXPECT_FALSE(play()->tobb->dead);
}

TEST_P(WatchTest, ASaveThatWallsInHisPlaceSendsHimToTheStart) {
    walkRight(45);
    ASSERT_GT(play()->tobb->x, START_X + 50);

    save("walled.tmx", "mine.tmx", GetParam());
    const int took = stepUntil([&] { return hasWall(); });
    ASSERT_GT(took, 0) << "the level never reloaded";
    EXPECT_LE(took, 60);
    EXPECT_EQ(play()->tobb->x, START_X);
}

TEST_P(WatchTest, ABrokenSaveKeepsTheLevelPlayingAndSaysWhyOnce) {
    walkRight(45);
    const int before = switches;
    const double x = play()->tobb->x;

    ::testing::internal::CaptureStderr();
    save("broken.tmx", "mine.tmx", GetParam());
    harness->step(120);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(switches, before) << "no reload";
    EXPECT_NEAR(play()->tobb->x, x, 0.5) << "not back at the start";
    ASSERT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("korvessa: error: " + map + ": ", 0), 0u) << err;
    // The same line shows on a band across the top of the play screen...
    EXPECT_TRUE(bandShown());

    // The level still plays...
    walkRight(10);
    EXPECT_GT(play()->tobb->x, x);
    // ... dying keeps the band (the restart plays the last good save)...
    harness->tap(FlxKey::K);
    EXPECT_GT(stepUntil([&] { return switches != before && !play()->tobb->dead; }, 240), 0);
    EXPECT_TRUE(bandShown());
    // ... and the next good save reloads it and takes the band away.
    save("pillar.tmx", "mine.tmx", GetParam());
    EXPECT_GT(stepUntil([&] { return hasPillar(); }), 0);
    EXPECT_FALSE(bandShown());
}

TEST_P(WatchTest, ObjectsOfUnknownClassesAreNamedOnce) {
    platform::setWarningsEnabled(true);
    ::testing::internal::CaptureStderr();
    save("unknown.tmx", "mine.tmx", GetParam());
    ASSERT_GT(stepUntil([&] { return hasPillar(); }), 0);
    harness->step(20);
    // Saved again with the same unknown classes: nothing more is said.
    save("unknown.tmx", "mine.tmx", GetParam());
    harness->step(60);
    const std::string err = ::testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);
    EXPECT_EQ(err, "korvessa: warning: " + map +
                       ": objects of classes the game does not know are left out: \"Enemy\", "
                       "\"spikes\"\n");
    EXPECT_FALSE(bandShown()) << "a map that loads shows no band";
}

TEST_P(WatchTest, ASavedTileSheetIsShownAfterTheReload) {
    ASSERT_EQ(floorColour(), FLOOR);
    save("tiles_alt.png", "tiles.png", GetParam());
    const int took = stepUntil([&] { return floorColour() == FLOOR_ALT; });
    ASSERT_GT(took, 0) << "the new tile sheet never showed";
    EXPECT_LE(took, 60);
}

TEST_P(WatchTest, ASaveOfItsTilesetFileAloneIsShownAfterTheReload) {
    save("tiles.tsx", "tiles.tsx", Save::InPlace);
    save("tiles_alt.png", "tiles_alt.png", Save::InPlace);
    save("external.tmx", "mine.tmx", GetParam());
    ASSERT_GT(stepUntil([&] { return floorColour() == FLOOR; }), 0);
    harness->step(30);

    // Only the .tsx changes: it now shows the other sheet.
    save("tiles_alt.tsx", "tiles.tsx", GetParam());
    const int took = stepUntil([&] { return floorColour() == FLOOR_ALT; });
    ASSERT_GT(took, 0) << "the tileset's save never showed";
    EXPECT_LE(took, 60);
}

TEST_P(WatchTest, ARestartAfterDyingPlaysTheLastSaveThatLoaded) {
    save("pillar.tmx", "mine.tmx", GetParam());
    ASSERT_GT(stepUntil([&] { return hasPillar(); }), 0);
    ::testing::internal::CaptureStderr();
    save("broken.tmx", "mine.tmx", GetParam());
    harness->step(60);
    // He gives up; three seconds later the level restarts from the last good map.
    harness->tap(FlxKey::K);
    harness->step(2);
    ASSERT_TRUE(play()->tobb->dead);
    EXPECT_GT(stepUntil([&] { return !play()->tobb->dead; }, 240), 180);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasPillar());
    EXPECT_EQ(play()->tobb->x, START_X);
}

INSTANTIATE_TEST_SUITE_P(Saves, WatchTest, ::testing::Values(Save::InPlace, Save::RenameOver),
                         [](const ::testing::TestParamInfo<Save>& p) {
                             return std::string(saveName(p.param));
                         });

// Without a map there is nothing to watch: a command-line error, like any other.
TEST(WatchCommandLine, NeedsAMap) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Action action;
        bool watch;
        std::string error = "--watch needs --map FILE.tmx (it reloads that map when it is saved)";
    };
    const Case cases[] = {
        {{"--watch"}, CommandLine::Action::Error, true},
        {{"--headless", "--watch", "--level", "2"}, CommandLine::Action::Error, true},
        {{"--map", "mine.tmx", "--watch"}, CommandLine::Action::Run, true},
        {{"--watch", "--map", "mine.tmx"}, CommandLine::Action::Run, true},
        {{"--map", "mine.tmx"}, CommandLine::Action::Run, false},
        {{"--map", "mine.tmx", "--watch", "--referee", "r.txt"},
         CommandLine::Action::Error,
         true,
         "--watch and --referee cannot be used together (a reload is not a move of play)"},
    };
    for (const Case& c : cases) {
        const CommandLine cl = CommandLine::parse(c.args);
        EXPECT_EQ(cl.action, c.action) << c.args[0];
        if (cl.action == CommandLine::Action::Run) {
            EXPECT_EQ(cl.game.watch, c.watch);
        } else {
            EXPECT_EQ(cl.error, c.error);
            EXPECT_EQ(cl.exitCode(), 2);
        }
    }

    const GameRunResult run = runGame("--headless --frames 1 --watch");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(
        run.output.substr(0, run.output.find('\n')),
        "korvessa: error: --watch needs --map FILE.tmx (it reloads that map when it is saved)");
}

}  // namespace
