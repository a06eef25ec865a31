/*
 * Checks level loading from two sides. The first half builds a shipped level in a headless game,
 * parses its .tmx a second time, and compares the live play state with that parse, so the map
 * files themselves supply the expected values. The second half starts the built executable with
 * --map, feeds it fixture or hand-written files, and judges it by exit code, first error line and
 * the per-frame JSON trace. Those runs share one temporary folder per test, which holds the
 * scripts, the maps and the captured output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/run/Controls.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

using flixel::FlxG;

namespace {

// ---- the shipped levels, built in a headless game -------------------------------------------

class ShippedLevel : public ::testing::TestWithParam<int> {
  protected:
    // The play state is fetched only after one step, so positions seen by the tests are already
    // one frame old. A fatal failure here keeps the test body from running, which is why the tests
    // use play without checking it.
    void SetUp() override {
        const int level = GetParam();
        harness = std::make_unique<GameHarness>(
            [level]() -> std::unique_ptr<flixel::FlxState> {
                return std::make_unique<PlayState>(level);
            },
            1);
        harness->step();
        play = harness->state<PlayState>();
        ASSERT_NE(play, nullptr);
        const std::string n = std::to_string(level);
        // The path is relative: the tests must run from the folder that holds assets/.
        map =
            std::make_unique<flixel::TiledMap>("assets/maps/level" + n + "/level" + n + "_map.tmx");
    }

    // The pointers lead into the parsed map and stay good only as long as map does. Objects come
    // in file order, layer by layer, which the guard test relies on when it pairs them by index.
    std::vector<const flixel::TiledObject*> objectsOfType(const std::string& type) const {
        std::vector<const flixel::TiledObject*> out;
        for (const flixel::TiledLayer* layer : map->layers) {
            if (layer->type != flixel::TiledLayerType::OBJECT) {
                continue;
            }
            // The cast rests on the layer type tested just above.
            for (const auto& o : static_cast<const flixel::TiledObjectLayer*>(layer)->objects) {
                if (o.type == type) {
                    out.push_back(&o);
                }
            }
        }
        return out;
    }

    std::unique_ptr<Harness> harness;
    PlayState* play = nullptr;
    std::unique_ptr<flixel::TiledMap> map;
};

TEST_P(ShippedLevel, EveryTileLayerIsCopiedCellForCell) {
    // Ties the layer names used in Tiled to the play state's tilemaps; a layer with any other name
    // is skipped.
    const std::map<std::string, flixel::FlxTilemap*> fields = {{"back", play->levelBack},
                                                               {"mid", play->levelMid},
                                                               {"front", play->levelFront},
                                                               {"collide", play->levelCollide}};
    int found = 0;
    for (const flixel::TiledLayer* layer : map->layers) {
        if (layer->type != flixel::TiledLayerType::TILE || fields.count(layer->name) == 0) {
            continue;
        }
        // Counted because a missing or renamed layer would merely be skipped by the loop; the
        // check for 4 afterwards turns that into a failure.
        ++found;
        const auto* tiles = static_cast<const flixel::TiledTileLayer*>(layer);
        const flixel::FlxTilemap* m = fields.at(layer->name);
        ASSERT_EQ(m->widthInTiles, tiles->width) << layer->name;
        ASSERT_EQ(m->heightInTiles, tiles->height) << layer->name;
        for (int row = 0; row < tiles->height; ++row) {
            for (int col = 0; col < tiles->width; ++col) {
                // Cells lie row by row: in a layer 40 wide, column 3 of row 2 is index 2 * 40 + 3
                // = 83. The size checks above must come first, or the index could run past the
                // array.
                ASSERT_EQ(m->getTile(col, row),
                          tiles->tileArray[static_cast<size_t>(row * tiles->width + col)])
                    << layer->name << " at " << col << "," << row;
            }
        }
    }
    EXPECT_EQ(found, 4) << "a shipped level has all four named layers";
    // Tiles are 16 px, so a level of 40 by 10 tiles needs world bounds of 640 by 160.
    const double w = 16.0 * play->levelCollide->widthInTiles;
    const double h = 16.0 * play->levelCollide->heightInTiles;
    EXPECT_EQ(FlxG::worldBounds.x, 0);
    EXPECT_EQ(FlxG::worldBounds.y, 0);
    EXPECT_EQ(FlxG::worldBounds.width, w);
    EXPECT_EQ(FlxG::worldBounds.height, h);
    EXPECT_EQ(play->bgColor, map->backgroundColor);
}

TEST_P(ShippedLevel, GuardsAndThePlayerStandWhereTheirObjectsSay) {
    const auto enemies = objectsOfType("enemy");
    // Fatal, since the loop indexes both lists with the same i.
    ASSERT_EQ(play->characters->length(), static_cast<int>(enemies.size()));
    for (size_t i = 0; i < enemies.size(); ++i) {
        const auto* e = static_cast<const velmoor::Enemy*>(play->characters->members[i]);
        EXPECT_EQ(e->x, enemies[i]->x) << "guard " << i;
        // Placed 40 px above its object by its own constructor; one frame of fall since.
        EXPECT_GE(e->y, enemies[i]->y - 40) << "guard " << i;
        // For an object at y 200 the guard must be at 160 or more but below 161.
        EXPECT_LT(e->y, enemies[i]->y - 39) << "guard " << i;
    }
    const auto players = objectsOfType("player");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(play->tobb->x, players[0]->x);
    // The player gets no such lift: he starts at the object's own y and may have fallen less than
    // a pixel, while the spawn keeps the exact values.
    EXPECT_GE(play->tobb->y, players[0]->y);
    EXPECT_LT(play->tobb->y, players[0]->y + 1);
    EXPECT_EQ(play->gameSpawn->x, players[0]->x);
    EXPECT_EQ(play->gameSpawn->y, players[0]->y);
    EXPECT_EQ(play->gameSpawn->width, players[0]->width);
    EXPECT_EQ(play->gameSpawn->height, players[0]->height);

    EXPECT_EQ(play->doors->length(), static_cast<int>(objectsOfType("door").size()));
    EXPECT_EQ(play->ladders->length(), static_cast<int>(objectsOfType("ladder").size()));
    // Crank and drawbridge are read even for a level without them; there the object is still
    // present and only its exists flag is false.
    EXPECT_EQ(play->gameCrank->exists, !objectsOfType("crank").empty());
    EXPECT_EQ(play->gameDrawbridge->exists, !objectsOfType("drawBridge").empty());
    EXPECT_TRUE(play->contains(play->gameCrown));
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values(1, 2, 3));

// ---- --map through the real executable ------------------------------------------------------

struct Result {
    // Stays -1 when the program did not exit normally.
    int code = -1;
    std::string err;
    std::vector<std::string> trace;
};

class MapOption : public ::testing::Test {
  protected:
    void SetUp() override {
        // Parameterised test names hold a '/', which would nest the folder and leave its parent.
        std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(testName.begin(), testName.end(), '/', '_');
        dir = std::filesystem::temp_directory_path() /
              ("korvessa_map_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + testName);
        // Clears what a run that ended before TearDown may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) const {
        const auto p = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program is started.
        std::ofstream(p) << text;
        return p.string();
    }

    Result run(const std::string& args) const {
        const std::string trace = (dir / "t.jsonl").string();
        const std::string err = (dir / "err.txt").string();
        // A test may call run twice. Without this, a second run that ended before writing a trace
        // would be credited with the first one's lines.
        std::filesystem::remove(trace);
        const std::string cmd = std::string(KORVESSA_BUILD_DIR) + "/korvessa --headless " + args +
                                " --trace " + trace + " 2>" + err;
        const int status = std::system(cmd.c_str());
        Result r;
        // system() returns a wait status, not the exit code, so it has to be unpacked first.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(err);
        // Keeps the first line only; the error tests expect the message there.
        std::getline(e, r.err);
        std::ifstream t(trace);
        for (std::string line; std::getline(t, line);) {
            r.trace.push_back(line);
        }
        return r;
    }

    static std::string fixture(const std::string& name) {
        return std::string(KORVESSA_FIXTURES) + "/play/" + name;
    }

    std::filesystem::path dir;
};

// Plain substring search, so part must match the trace's own spelling, with no space after the
// colon.
bool has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

TEST_F(MapOption, PlaysAPlayerMapAsLevelOneWithItsOwnTileSheet) {
    const Result r = run("--map " + fixture("arena.tmx") + " --frames 3");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.trace.size(), 3u);
    EXPECT_TRUE(has(r.trace[0], "\"state\":\"PlayState\""));
    EXPECT_TRUE(has(r.trace[0], "\"levelOn\":1"));
    EXPECT_TRUE(has(r.trace[0], "\"worldBounds\":[0,0,640,160]")) << r.trace[0];
}

TEST_F(MapOption, WinningReturnsToTheTitleMenuAndDyingReplaysTheSameFile) {
    // Walk right to the crown and back to the horse; on a second run, give up with K.
    const std::string win = write("win.txt",
                                  "10 key down D\n130 key up D\n140 key down A\n260 key up A\n"
                                  "500 quit\n");
    Result r = run("--map " + fixture("arena.tmx") + " --input " + win);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.trace.size(), 500u);
    size_t won = 0;
    // The bound is tested before the line is read; if he never wins, won ends equal to the size
    // and the next assertion reports it.
    while (won < r.trace.size() && !has(r.trace[won], "\"hasWon\":true")) {
        ++won;
    }
    ASSERT_LT(won, r.trace.size()) << "the archer never won";
    // With 500 lines, the win must come at index 317 or earlier for the later line to exist.
    ASSERT_LT(won + 182, r.trace.size());
    // The switch to the menu may fall anywhere from 180 to 182 frames after the win.
    EXPECT_TRUE(has(r.trace[won + 179], "\"state\":\"PlayState\""));
    EXPECT_TRUE(has(r.trace[won + 182], "\"state\":\"MenuState\""));

    const std::string die = write("die.txt", "10 key down K\n11 key up K\n260 quit\n");
    r = run("--map " + fixture("arena.tmx") + " --input " + die);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.trace.size(), 260u);
    // K goes down at frame 10, so he is dead well before this line; that makes the living archer
    // in the last line proof of a restart.
    EXPECT_TRUE(has(r.trace[20], "\"dead\":true"));
    const std::string& after = r.trace[259];
    EXPECT_TRUE(has(after, "\"state\":\"PlayState\""));
    EXPECT_TRUE(has(after, "\"dead\":false")) << "a new play state";
    EXPECT_TRUE(has(after, "\"worldBounds\":[0,0,640,160]")) << "built from the same file";
    EXPECT_TRUE(has(after, "\"bgColor\":4281558681")) << "its background colour, 0xFF336699";
}

struct BadMap {
    const char* name;
    const char* file;  // written into the test folder; "" = not created
    const char* text;
    const char* message;  // part of the one error line
};

// Adds a parameter to the MapOption fixture, which keeps its folder and helpers for each case.
class BadMapOption : public MapOption, public ::testing::WithParamInterface<BadMap> {};

TEST_P(BadMapOption, EndsWithTheReadersMessageAndExitOne) {
    const BadMap& c = GetParam();
    // With empty text nothing is written, yet the path is still passed on, so the program meets a
    // file that is not there.
    const std::string path =
        std::string(c.text).empty() ? (dir / c.file).string() : write(c.file, c.text);
    const Result r = run("--map " + path + " --frames 5");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "korvessa: error: ")) << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    // Lines from before the map was loaded are allowed. The empty test must stand first, as back()
    // needs at least one line.
    EXPECT_TRUE(r.trace.empty() || !has(r.trace.back(), "\"state\":\"PlayState\""))
        << "no play state was reached";
}

// Three stages of failure: no file, XML cut off inside a tag, and a well-formed map whose sheet
// image does not exist. Each name becomes part of a test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMapOption,
    ::testing::Values(
        BadMap{"Missing", "absent.tmx", "", "absent.tmx"},
        BadMap{"NotXml", "broken.tmx", "<map width=\"2\"", "broken.tmx"},
        BadMap{"NoTileSheet", "nosheet.tmx",
               "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
               "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">\n"
               " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" "
               "tilecount=\"4\" columns=\"4\">\n  <image source=\"gone.png\" width=\"64\" "
               "height=\"16\"/>\n </tileset>\n <layer id=\"1\" name=\"collide\" width=\"2\" "
               "height=\"1\">\n  <data encoding=\"csv\">1,1</data>\n </layer>\n</map>\n",
               "gone.png"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
