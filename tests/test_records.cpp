#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxSettings.h"
#include "game/entities/Ghost.h"
#include "game/entities/Player.h"
#include "game/run/Controls.h"
#include "game/run/Records.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelClock.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxKey;
using velmoor::Controls;

namespace {

// Level 1 as the game plays it, after its first update.
class PlayExtras : public ::testing::Test {
  protected:
    PlayExtras()
        : h([]() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<PlayState>(1); }) {
        h.step();
        play = h.state<PlayState>();
    }
    GameHarness h;
    PlayState* play = nullptr;
};

// A paused game whose window loses the focus and gets it back is still paused: the world, the
// clock and the music wait for the pause key.
TEST_F(PlayExtras, APauseOutlastsTheWindowLosingFocus) {
    ASSERT_NE(play, nullptr);
    h.keyDown(FlxKey::D);
    h.step(30);
    h.tap(FlxKey::P);
    h.step();
    ASSERT_TRUE(play->attempt().paused());
    const double x = play->tobb->x;
    const long long clock = play->attempt().clock().updates;
    h.game().pauseOnFocusLost = true;  // as in a window
    h.game().onFocusLost();
    h.game().onFocusGained();
    h.keyDown(FlxKey::D);  // the focus loss let go of every key; held again
    h.step(20);
    EXPECT_TRUE(play->attempt().paused());
    EXPECT_EQ(play->tobb->x, x);
    EXPECT_EQ(play->attempt().clock().updates, clock);
    ASSERT_NE(FlxG::sound.music, nullptr);
    EXPECT_FALSE(FlxG::sound.music->playing());
    EXPECT_TRUE(FlxG::mouse.systemCursorShown()) << "the desktop's pointer shows while paused";
    EXPECT_FALSE(FlxG::mouse.visible) << "and the game's does not";
    h.tap(FlxKey::P);
    h.step(10);
    EXPECT_FALSE(play->attempt().paused());
    EXPECT_GT(play->tobb->x, x);
    EXPECT_EQ(play->attempt().clock().updates, clock + 10);
    EXPECT_TRUE(FlxG::sound.music->playing());
}

// The pause holds a shake of the screen under way (the drawbridge's landing), and the shake
// goes on with the game.
TEST_F(PlayExtras, AShakeUnderWayWaitsForThePause) {
    ASSERT_NE(play, nullptr);
    FlxG::camera->shake(0.01, 0.4);
    h.step(6);
    h.tap(FlxKey::P);
    h.step();
    ASSERT_TRUE(play->attempt().paused());
    const flixel::FlxPoint offset = FlxG::camera->shakeOffset();
    h.step(60);  // longer than the whole shake
    EXPECT_TRUE(FlxG::camera->isShaking());
    EXPECT_EQ(FlxG::camera->shakeOffset().x, offset.x);
    EXPECT_EQ(FlxG::camera->shakeOffset().y, offset.y);
    h.tap(FlxKey::P);
    h.step(24);  // 0.4 s, more than was left of it
    EXPECT_FALSE(play->attempt().paused());
    EXPECT_FALSE(FlxG::camera->isShaking());
}

// A window that loses the focus while the player's pause shows keeps that picture, with no
// second "Paused" band over it; without the player's pause it gets the band.
TEST_F(PlayExtras, AFocusLossOverThePauseDrawsOnePause) {
    ASSERT_NE(play, nullptr);
    h.game().pauseOnFocusLost = true;  // as in a window
    h.game().onFocusLost();
    h.game().drawPaused();
    const platform::Image banded = h.game().renderer()->readPixels();
    const platform::Image playing = h.screenshot();
    EXPECT_FALSE(banded == playing) << "the framework's band over a running game";
    h.game().onFocusGained();
    h.tap(FlxKey::P);
    h.step();
    ASSERT_TRUE(play->attempt().paused());
    const platform::Image paused = h.screenshot();
    h.game().onFocusLost();
    h.game().drawPaused();
    EXPECT_TRUE(h.game().renderer()->readPixels() == paused) << "one pause picture, as before";
}

// The clock's and the ghost's keys flip them and the settings remember it (written with the
// other settings in a window).
TEST_F(PlayExtras, TheClockAndGhostKeysAreRemembered) {
    EXPECT_FALSE(LevelClock::shown()) << "the play screen as it always was, until asked";
    EXPECT_TRUE(velmoor::Ghost::enabled());
    h.tap(FlxKey::C);
    h.step(2);
    EXPECT_EQ(h.game().setting(LevelClock::SETTING), "true");
    EXPECT_TRUE(LevelClock::shown());
    h.tap(FlxKey::G);
    h.step(2);
    EXPECT_EQ(h.game().setting(velmoor::Ghost::SETTING), "false");
    h.tap(FlxKey::C);
    h.step(2);
    EXPECT_FALSE(LevelClock::shown());
}

// Keys from the settings: a good one moves the archer instead of the default, a bad one is one
// warning and keeps the default.
TEST_F(PlayExtras, KeysFromTheSettings) {
    h.game().setSetting("key.left", "J");
    h.game().setSetting("key.right", "NOSUCHKEY");
    platform::setWarningsEnabled(true);
    testing::internal::CaptureStderr();
    Controls::readBindings();
    const std::string warnings = testing::internal::GetCapturedStderr();
    platform::setWarningsEnabled(false);
    EXPECT_EQ(warnings,
              "korvessa: warning: settings: key.right 'NOSUCHKEY' is not a key name; using D\n");
    const double x = play->tobb->x;
    h.keyDown(FlxKey::J);
    h.step(20);
    EXPECT_LT(play->tobb->x, x);
    h.keyUp(FlxKey::J);
    h.keyDown(FlxKey::A);
    h.step(20);
    const double afterA = play->tobb->x;
    h.step(20);
    EXPECT_NEAR(play->tobb->x, afterA, 1.0) << "A no longer walks";
    h.keyUp(FlxKey::A);
    h.keyDown(FlxKey::D);
    h.step(20);
    EXPECT_GT(play->tobb->x, afterA) << "the bad line kept D";
}

// The settings file keeps the game's own keys as they were read, written back after the
// framework's.
TEST(SettingsExtra, TheGamesKeysRoundTrip) {
    std::string error;
    auto s = flixel::FlxSettings::parse("volume = 0.5\nkey.left = Q\nshow_clock = true\n", &error);
    ASSERT_TRUE(s.has_value()) << error;
    EXPECT_EQ(s->get("key.left"), "Q");
    EXPECT_EQ(s->get("show_clock"), "true");
    EXPECT_FALSE(s->get("key.right").has_value());
    s->set("key.left", "J");
    const auto again = flixel::FlxSettings::parse(s->text(), &error);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->get("key.left"), "J");
    EXPECT_EQ(again, s);
}

// The words under a won level, for the counts that read differently.
TEST(RecordsFile, TheLevelSelectSaysTheBestTimeAndFewestDeaths) {
    struct Case {
        long long updates;
        int deaths;
        const char* text;
    };
    for (const Case& c : {Case{1532, 0, "Best 25.53, no deaths"}, Case{60, 1, "Best 1.00, 1 death"},
                          Case{6000, 12, "Best 100.00, 12 deaths"}}) {
        Records r;
        ASSERT_TRUE(r.offerWin(1, c.updates, c.deaths, {}));
        EXPECT_EQ(LevelSelect::recordText(*r.level(1)), c.text);
    }
}

// The records file's text reads back as the same records; what makes no sense is refused.
TEST(RecordsFile, TextRoundTripsAndNonsenseIsRefused) {
    Records r;
    std::vector<GhostFrame> path = {{48, 384.0871111111111, false, 4}, {48.5, 1e-7, true, 12}};
    EXPECT_TRUE(r.offerWin(2, 2, 3, path));
    EXPECT_FALSE(r.offerWin(2, 5, 4, {})) << "slower, more deaths: nothing beaten";
    EXPECT_TRUE(r.offerWin(2, 9, 1, {})) << "fewer deaths";
    EXPECT_EQ(r.level(2)->best, 2);
    EXPECT_EQ(r.level(2)->fewestDeaths, 1);
    EXPECT_EQ(r.level(2)->ghost, path);
    std::string error;
    EXPECT_EQ(Records::parse(r.text(), &error), r) << error;

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"level1.best = -3\n", "line 1: level1.best '-3' is not a number of updates"},
        {"\nlevel2.deaths = many\n", "line 2: level2.deaths 'many' is not a number of deaths"},
        {"level1.best = 2\nlevel1.ghost = 1,2,3\n",
         "line 2: level1.ghost is not a list of x,y,frame,l|r"},
        {"level1.best = 1\nlevel1.ghost = nan,2,3,l\n",
         "line 2: level1.ghost is not a list of x,y,frame,l|r"},
        {"level1.best = 3\nlevel1.ghost = 1,2,3,l\n",
         "line 0: level1.ghost does not match its best time"},
        {"\x89PNG\r\n", "line 1: expected 'key = value'"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(Records::parse(b.text, &why).has_value()) << b.text;
        EXPECT_EQ(why, b.error);
    }
    // Keys of a later version, or of a level this game lacks, are passed over.
    EXPECT_EQ(Records::parse("level4.best = 9\nlevel1.medal = gold\n", &error), Records());
}

TEST(LevelClockText, SecondsWithHundredths) {
    EXPECT_EQ(LevelClock::format(0), "0.00");
    EXPECT_EQ(LevelClock::format(1), "0.01");
    EXPECT_EQ(LevelClock::format(59), "0.98");
    EXPECT_EQ(LevelClock::format(1532), "25.53");
    EXPECT_EQ(LevelClock::format(60 * 125 + 30), "125.50");
}

}  // namespace

namespace {

// A change of one of the program's own settings is saved as one line more, over what the file
// holds; the framework's own lines and anything else stay as they are.
TEST(SettingsExtra, AChangedOwnKeyIsSavedAlone) {
    const std::string folder = testing::TempDir() + "records_settings";
    std::filesystem::remove_all(folder);
    const std::string file = folder + "/settings.txt";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(file);
        out << "# mine\nvolume = 0.4\nkey.left = Q\n";
    }
    const flixel::FlxSettings read = flixel::FlxSettings::load(file);
    flixel::FlxSettings now = read;
    now.set("show_clock", "true");
    std::string error;
    ASSERT_TRUE(now.save(file, read, &error)) << error;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "# mine\nvolume = 0.4\nkey.left = Q\nshow_clock = true\n");
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The instructions show the keys in use: a row the settings changed is written over with the new
// keys, and the keys the artwork does not list are in a panel while keyboard and mouse are used.
TEST(HelpKeys, TheInstructionsShowTheKeysInUse) {
    GameHarness h(
        []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<MenuState>(); });
    h.game().setSetting("key.left", "Q");
    h.game().setSetting("key.pause", "O");
    Controls::readBindings();
    h.game().requestSwitch(
        []() -> std::unique_ptr<flixel::FlxState> { return std::make_unique<HelpState>(); });
    h.step();
    auto* help = h.state<HelpState>();
    ASSERT_NE(help, nullptr);
    const std::vector<std::string> expected = {"Q / D",    "More keys:", "",        "Arrows  Move",
                                               "O  Pause", "C  Clock",   "G  Ghost"};
    EXPECT_EQ(help->keyLines, expected);
    EXPECT_TRUE(help->keysHelp->visible);
    h.padButton(0, flixel::FlxGamepadInputID::X, true);
    h.step();
    EXPECT_FALSE(help->keysHelp->visible) << "the controller panel takes its place";
    EXPECT_TRUE(help->gamepadHelp->visible);
}

}  // namespace

namespace {

// The README's example of the keys is a settings text the game reads without a warning, and it
// names every key as the game has it by default.
TEST(HelpKeys, TheReadmesKeysAreTheDefaults) {
    std::ifstream in(std::string(KORVESSA_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const size_t from = readme.find("# the defaults");
    ASSERT_NE(from, std::string::npos);
    const std::string block = readme.substr(from, readme.find("```", from) - from);
    std::string error;
    const auto settings = flixel::FlxSettings::parse(block, &error);
    ASSERT_TRUE(settings.has_value()) << error;
    GameHarness h;
    for (const auto& [key, value] : settings->extra) {
        h.game().setSetting(key, value);
    }
    platform::setWarningsEnabled(true);
    testing::internal::CaptureStderr();
    Controls::readBindings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    platform::setWarningsEnabled(false);
    EXPECT_EQ(settings->extra.size(), static_cast<size_t>(Controls::ACTIONS));
    for (int i = 0; i < Controls::ACTIONS; ++i) {
        const auto action = static_cast<Controls::Action>(i);
        EXPECT_EQ(settings->get(std::string("key.") + Controls::actionName(action)),
                  flixel::flxKeyName(Controls::defaultKey(action)));
    }
}

}  // namespace

namespace {

// A save goes over what the file holds then: another game's better time on another level (or
// the same) stays, a worse one gives way.
TEST(RecordsFile, ASaveKeepsAnotherGamesBetterTimes) {
    const std::string folder = testing::TempDir() + "records_merge";
    std::filesystem::remove_all(folder);
    const std::string file = folder + "/records.txt";
    Records theirs;
    theirs.offerWin(2, 3, 0, {{1, 2, false, 0}, {1, 3, false, 0}, {1, 4, true, 1}});
    theirs.offerWin(1, 900, 2, {});
    std::string error;
    ASSERT_TRUE(theirs.save(file, &error)) << error;
    Records mine;
    mine.offerWin(1, 2, 5, {{7, 8, false, 0}, {7, 9, false, 0}});
    ASSERT_TRUE(mine.save(file, &error)) << error;
    const Records both = Records::load(file);
    EXPECT_EQ(both.level(1)->best, 2);
    EXPECT_EQ(both.level(1)->ghost, mine.level(1)->ghost);
    EXPECT_EQ(both.level(1)->fewestDeaths, 2) << "their fewer deaths";
    EXPECT_EQ(both.level(2)->best, 3);
    EXPECT_EQ(both.level(2)->ghost, theirs.level(2)->ghost);
    std::filesystem::remove_all(folder);
}

}  // namespace
