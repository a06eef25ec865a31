// A level's map as the play state gets it: placed where Tiled shows it (groups, infinite maps),
// and kept for the restarts after a death unless its file changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "flixel/tile/FlxTilemap.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/level/LevelMap.h"
#include "game/run/GameOptions.h"
#include "game/screens/PlayState.h"
#include "support/Harness.h"

namespace {

const std::string kDir = std::string(KORVESSA_FIXTURES) + "/hostile/";

class LevelMapPlay : public ::testing::Test {
  protected:
    PlayState* play(const std::string& file) {
        GameOptions options;
        options.mapFile = file;
        harness = std::make_unique<GameHarness>(
            []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); }, 1,
            options);
        harness->step();
        return harness->state<PlayState>();
    }

    // Kills the archer and steps until the play state has been built again; the new one.
    PlayState* dieAndRestart() {
        harness->state<PlayState>()->tobb->die();
        // (The new state may take the old one's address: a living archer tells them apart.)
        for (int i = 0; i < 600; ++i) {
            harness->step();
            PlayState* now = harness->state<PlayState>();
            if (now != nullptr && !now->tobb->dead) {
                return now;
            }
        }
        return nullptr;
    }

    std::unique_ptr<GameHarness> harness;
};

struct Placement {
    const char* file;
    double worldWidth;
    double playerX;
    int collideColumn;  // the first column of "collide" that holds the floor
};

class PlacedLikeTiled : public LevelMapPlay, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacedLikeTiled, TilesAndObjectsKeepTheirPlacesAgainstEachOther) {
    const Placement& c = GetParam();
    PlayState* state = play(kDir + c.file);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->levelCollide->width, c.worldWidth);
    EXPECT_EQ(state->gameSpawn->x, c.playerX);
    EXPECT_EQ(state->gameSpawn->y, 34);
    EXPECT_EQ(state->gameSpawn->width, 32);
    // The floor's top row (row 4) starts where the layer's cells start, and nowhere left of it.
    for (int column = 0; column < c.collideColumn; ++column) {
        EXPECT_EQ(state->levelCollide->getTile(column, 4), 0) << column;
    }
    EXPECT_EQ(state->levelCollide->getTile(c.collideColumn, 4), 1);
    // Standing on that floor: after a second of play the archer has not fallen.
    harness->step(60);
    EXPECT_NEAR(state->tobb->y, 34, 1);
    EXPECT_FALSE(state->tobb->dead);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PlacedLikeTiled,
    ::testing::Values(Placement{"base.tmx", 160, 16, 0},
                      // "collide" sits in a group moved 32 right; the objects, 32 right, 16 up.
                      Placement{"group_offsets.tmx", 192, 48, 2},
                      // Chunks from x = -16 tiles: the world starts there.
                      Placement{"infinite.tmx", 512, 56, 0}),
    [](const auto& p) {
        std::string name = p.param.file;
        return name.substr(0, name.find('.'));
    });

TEST_F(LevelMapPlay, ARestartReusesTheMapReadUnlessItsFileChanged) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "levelmap";
    std::filesystem::create_directories(dir);
    for (const char* name : {"base.tmx", "tiles.png"}) {
        std::filesystem::copy_file(kDir + name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string file = (dir / "base.tmx").string();
    ASSERT_NE(play(file), nullptr);
    const LevelMap* first = PlayState::loadedLevel.get();
    ASSERT_NE(first, nullptr);

    PlayState* again = dieAndRestart();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PlayState::loadedLevel.get(), first) << "the same file is not read twice";
    EXPECT_EQ(again->gameSpawn->x, 16);

    // An edited file is read afresh: here the archer's object moves 16 pixels right.
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "type=\"player\" x=\"16\"";
        text.replace(text.find(from), from.size(), "type=\"player\" x=\"32\"");
        std::ofstream(file, std::ios::trunc) << text << "<!-- edited -->\n";
    }
    PlayState* edited = dieAndRestart();
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(PlayState::loadedLevel.get(), first);
    EXPECT_EQ(edited->gameSpawn->x, 32);
}

TEST_F(LevelMapPlay, ARestartReadsTheMapAgainWhenOnlyItsTilesetFileChanged) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "levelmap-tsx";
    std::filesystem::create_directories(dir);
    const std::string watch = std::string(KORVESSA_FIXTURES) + "/watch/";
    for (const char* name : {"external.tmx", "tiles.tsx", "tiles.png", "tiles_alt.png"}) {
        std::filesystem::copy_file(watch + name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_NE(play((dir / "external.tmx").string()), nullptr);
    const LevelMap* first = PlayState::loadedLevel.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sheetPath(), (dir / "tiles.png").string());
    ASSERT_NE(dieAndRestart(), nullptr);
    EXPECT_EQ(PlayState::loadedLevel.get(), first);

    // The .tsx now names the other sheet, with a later time stamp, as a save a second on has.
    const std::filesystem::path tsx = dir / "tiles.tsx";
    const auto before = std::filesystem::last_write_time(tsx);
    std::filesystem::copy_file(watch + "tiles_alt.tsx", tsx,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(tsx, before + std::chrono::seconds(1));
    ASSERT_NE(dieAndRestart(), nullptr);
    ASSERT_NE(PlayState::loadedLevel.get(), first);
    EXPECT_EQ(PlayState::loadedLevel->sheetPath(), (dir / "tiles_alt.png").string());
}

}  // namespace
