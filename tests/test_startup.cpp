// Start-up: the asset check (what counts as a usable image, sound and map; a broken install is
// reported with the file named) and the game object (first state, cursor, input poll).
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "flixel/FlxG.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxSignal.h"
#include "game/level/LevelMap.h"
#include "game/run/AssetPaths.h"
#include "game/run/Controls.h"
#include "game/run/GameOptions.h"
#include "game/run/InitState.h"
#include "game/run/StartupCheck.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Renderer.h"

namespace fs = std::filesystem;

namespace {

// An MPEG-1 Layer III frame header: 128 kbit/s, 44100 Hz, no padding -> 417-byte frames.
std::string mp3Frame() {
    std::string f(417, '\0');
    f[0] = '\xFF';
    f[1] = '\xFB';
    f[2] = '\x90';
    f[3] = '\x00';
    return f;
}

std::string id3Tag(size_t bodySize) {
    std::string tag = "ID3";
    tag += '\x04';
    tag += '\x00';
    tag += '\x00';
    tag += static_cast<char>((bodySize >> 21) & 0x7F);
    tag += static_cast<char>((bodySize >> 14) & 0x7F);
    tag += static_cast<char>((bodySize >> 7) & 0x7F);
    tag += static_cast<char>(bodySize & 0x7F);
    tag += std::string(bodySize, 'T');
    return tag;
}

struct DataCase {
    const char* name;
    const char* path;  // its extension picks the check
    std::string data;
    const char* reason;  // how the error's reason starts; "" = accepted
};

std::ostream& operator<<(std::ostream& os, const DataCase& c) {
    return os << c.name;
}

class DataTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataTest, AcceptsOrNamesTheProblem) {
    const DataCase& c = GetParam();
    try {
        StartupCheck::checkData(c.path, c.data);
        EXPECT_STREQ(c.reason, "") << "accepted";
    } catch (const flixel::AssetError& e) {
        EXPECT_EQ(e.path(), c.path);
        ASSERT_STRNE(c.reason, "") << "rejected: " << e.what();
        EXPECT_EQ(e.reason().rfind(c.reason, 0), 0u) << e.reason();
    }
}

const char* const kTinyMap =
    "<?xml version=\"1.0\"?>\n<map version=\"1.10\" width=\"1\" height=\"1\"></map>\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, DataTest,
    ::testing::Values(
        DataCase{"mp3_two_frames", "a.mp3", mp3Frame() + mp3Frame(), ""},
        DataCase{"mp3_after_id3_tag", "a.mp3", id3Tag(300) + mp3Frame() + mp3Frame(), ""},
        // A frame sync inside the tag must not count: the tag's body is skipped.
        DataCase{"mp3_sync_only_inside_tag", "a.mp3",
                 id3Tag(900) + std::string("\xFF\xFB\x90\x00", 4) + std::string(100, 'x'),
                 "cannot decode sound"},
        DataCase{"mp3_text", "a.mp3", "just some words, no audio here at all",
                 "cannot decode sound"},
        DataCase{"mp3_bad_bitrate", "a.mp3",
                 std::string("\xFF\xFB\xF0\x00", 4) + std::string(900, '\0'),
                 "cannot decode sound"},
        DataCase{"empty_mp3", "a.mp3", "", "file is empty"},
        DataCase{"empty_png", "a.png", "", "file is empty"},
        DataCase{"png_text", "a.png", "not a png", "cannot decode image"},
        DataCase{"map_ok", "a.tmx", kTinyMap, ""},
        DataCase{"map_wrong_root", "a.tmx", "<tileset/>",
                 "not a Tiled map (the root element is <tileset>, expected <map>)"},
        DataCase{"map_not_xml", "a.tmx", "\n\nmap {", "line 3: not well-formed XML"},
        // Files of other kinds only need to be non-empty.
        DataCase{"text", "a.txt", "hello", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StartupCheck, CatalogueOnlyFilesAreTheFourUnusedOnes) {
    int unused = 0;
    for (const char* path : AssetPaths::allFiles) {
        unused += StartupCheck::isCatalogueOnly(path) ? 1 : 0;
    }
    EXPECT_EQ(unused, 4);
    EXPECT_TRUE(StartupCheck::isCatalogueOnly("assets/images/arrow_fire.png"));
    EXPECT_TRUE(StartupCheck::isCatalogueOnly("assets/images/curtain.png"));
    EXPECT_TRUE(StartupCheck::isCatalogueOnly("assets/images/rack.png"));
    EXPECT_TRUE(StartupCheck::isCatalogueOnly("assets/sounds/credits.txt"));
    EXPECT_FALSE(StartupCheck::isCatalogueOnly("assets/images/cursor.png"));
}

struct FixtureCase {
    const char* file;
    const char* reason;
};

std::ostream& operator<<(std::ostream& os, const FixtureCase& c) {
    return os << c.file;
}

class BadFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BadFixtureTest, ThrowsWithFileAndReason) {
    const std::string path = std::string(KORVESSA_FIXTURES) + "/startup/" + GetParam().file;
    try {
        StartupCheck::checkFile(path);
        FAIL() << "no error for " << path;
    } catch (const flixel::AssetError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason().rfind(GetParam().reason, 0), 0u) << e.reason();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFixtureTest,
                         ::testing::Values(
                             FixtureCase{
                                 "not_a_map.tmx",
                                 "not a Tiled map (the root element is <tileset>, expected <map>)"},
                             FixtureCase{"broken.tmx", "line 4: not well-formed XML"},
                             FixtureCase{"text.mp3", "cannot decode sound"},
                             FixtureCase{"fake.png", "cannot decode image"},
                             FixtureCase{"missing.png", "file not found"}));

// A copy of the built asset library in a scratch folder, to break one file at a time.
class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("korvessa_startup_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        const fs::path build = KORVESSA_BUILD_DIR;
        fs::copy(build / "assets", root_ / "assets", fs::copy_options::recursive);
        fs::copy(build / "manifest", root_ / "manifest", fs::copy_options::recursive);
        flixel::FlxAssets::setRoot(root_.string());
    }
    void TearDown() override {
        flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
        fs::remove_all(root_);
    }
    // Runs the check; returns the error text, or "" when it passed.
    static std::string check() {
        try {
            StartupCheck::run();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    fs::path root_;
};

TEST_F(InstallTest, TheBuiltLibraryPasses) {
    EXPECT_EQ(check(), "");
}

TEST_F(InstallTest, CatalogueOnlyFilesMayBeMissing) {
    fs::remove(root_ / AssetPaths::rack__png);
    fs::remove(root_ / AssetPaths::credits__txt);
    EXPECT_EQ(check(), "");
}

TEST_F(InstallTest, MissingFileIsNamed) {
    fs::remove(root_ / AssetPaths::cursor__png);
    EXPECT_EQ(check(), "assets/images/cursor.png: file not found");
}

TEST_F(InstallTest, EmptyFileIsNamed) {
    std::ofstream(root_ / AssetPaths::bell__mp3, std::ios::trunc).close();
    EXPECT_EQ(check(), "assets/sounds/bell.mp3: file is empty");
}

TEST_F(InstallTest, UndecodableFilesAreNamed) {
    fs::copy_file(fs::path(KORVESSA_FIXTURES) / "startup/not_a_map.tmx",
                  root_ / AssetPaths::level2_map__tmx, fs::copy_options::overwrite_existing);
    EXPECT_EQ(check(),
              "assets/maps/level2/level2_map.tmx: not a Tiled map (the root element is "
              "<tileset>, expected <map>)");
}

// Shipped data that is whole as a file but broken inside is refused before the first state, with
// the line the game would give only later: a map with a broken layer says what the level loader
// says; an image too small for what its users cut from it says what loading the sprite says.
TEST_F(InstallTest, ABrokenLayerIsRefusedWithTheLoadersOwnLine) {
    const fs::path map = root_ / AssetPaths::level2_map__tmx;
    std::string text;
    {
        std::ifstream in(map);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t mid = text.find("name=\"mid\"");
    ASSERT_NE(mid, std::string::npos);
    const size_t cell = text.find("0,", text.find("<data", mid));
    ASSERT_NE(cell, std::string::npos);
    text.replace(cell, 2, "x,");
    std::ofstream(map, std::ios::trunc) << text;

    std::string loader;
    try {
        const flixel::TiledMap level(AssetPaths::level2_map__tmx);
    } catch (const std::exception& e) {
        loader = e.what();
    }
    ASSERT_NE(loader.find("layer \"mid\""), std::string::npos) << loader;
    EXPECT_EQ(check(), loader);
}

TEST_F(InstallTest, AnImageSmallerThanTheFrameItsUsersCutIsRefused) {
    ASSERT_FALSE(StartupCheck::frameUses().empty());
    for (const StartupCheck::FrameUse& use : StartupCheck::frameUses()) {
        SCOPED_TRACE(std::string(use.image));
        const fs::path file = root_ / use.image;
        std::string original;
        {
            std::ifstream in(file, std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{use.width - 1, use.height},
                                   std::pair{use.width, use.height - 1}}) {
            std::string error;
            ASSERT_TRUE(platform::Image(w, h, true, 0xFF808080).savePng(file.string(), &error))
                << error;
            EXPECT_EQ(check(), std::string(use.image) + ": image is " + std::to_string(w) + "x" +
                                   std::to_string(h) + ", smaller than one " +
                                   std::to_string(use.width) + "x" + std::to_string(use.height) +
                                   " frame");
        }
        // Exactly one frame is enough.
        std::string error;
        ASSERT_TRUE(
            platform::Image(use.width, use.height, true, 0xFF808080).savePng(file.string(), &error))
            << error;
        EXPECT_EQ(check(), "");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
    EXPECT_EQ(check(), "");
}

// Several files are broken: the first in the catalogue's order is the one named, however the
// work was shared out.
TEST_F(InstallTest, OfSeveralBrokenFilesTheFirstListedIsNamed) {
    std::ofstream(root_ / AssetPaths::music__mp3, std::ios::trunc) << "no audio";
    std::ofstream(root_ / AssetPaths::level3_map__tmx, std::ios::trunc) << "<tileset/>";
    std::ofstream(root_ / AssetPaths::mountains__png, std::ios::trunc) << "not a picture";
    std::ofstream(root_ / AssetPaths::player__png, std::ios::trunc) << "not a picture";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(check(), "assets/images/mountains.png: cannot decode image: is not a PNG image");
    }
}

// The game is made ready while the check is under way (start, then settle). A picture asked for
// meanwhile is the checked one, whether a thread had decoded it yet or not; what is logged
// meanwhile is said after the verdict when every file passed, and never when one did not: then
// the first broken file in the catalogue's order is the problem, however the game asked.
TEST_F(InstallTest, TheGameMadeReadyBesideTheCheckGetsItsPicturesAndItsVerdict) {
    struct Case {
        const char* name;
        std::vector<const char*> broken;  // files made not to be pictures
        const char* asked;                // what the game asks the bitmap cache for meanwhile
        std::string verdict;              // "" when every file passes
    };
    const Case cases[] = {
        {"all pass, a large picture", {}, AssetPaths::menu__png, ""},
        {"all pass, a small picture", {}, AssetPaths::cursor__png, ""},
        {"the picture asked for is broken",
         {AssetPaths::cursor__png},
         AssetPaths::cursor__png,
         "assets/images/cursor.png: cannot decode image: is not a PNG image"},
        {"an earlier file is broken too",
         {AssetPaths::arrow__png, AssetPaths::cursor__png},
         AssetPaths::cursor__png,
         "assets/images/arrow.png: cannot decode image: is not a PNG image"},
        {"another file is broken",
         {AssetPaths::help__png},
         AssetPaths::menu__png,
         "assets/images/help.png: cannot decode image: is not a PNG image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> originals;
        for (const char* file : c.broken) {
            std::ifstream in(root_ / file, std::ios::binary);
            originals[file].assign(std::istreambuf_iterator<char>(in), {});
            in.close();
            std::ofstream(root_ / file, std::ios::binary | std::ios::trunc) << "not a picture";
        }
        flixel::FlxBitmapFrontEnd cache;
        std::string asked, said, verdict;
        testing::internal::CaptureStderr();
        StartupCheck::start();
        platform::logError("said while the check ran");
        try {
            const platform::Image& got = cache.fromFile(c.asked)->bitmap();
            std::string error;
            const auto fresh = platform::Image::load((root_ / c.asked).string(), &error);
            ASSERT_TRUE(fresh) << error;
            EXPECT_TRUE(got == *fresh);
        } catch (const std::exception& e) {
            asked = e.what();
        }
        try {
            StartupCheck::settle();
        } catch (const std::exception& e) {
            verdict = e.what();
        }
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(verdict, c.verdict);
        // A broken picture asked for fails with the verdict itself (another file's problem, if
        // that one comes first), and settling again says it again.
        const bool askedBroken = std::find(c.broken.begin(), c.broken.end(),
                                           std::string_view(c.asked)) != c.broken.end();
        EXPECT_EQ(asked, askedBroken ? c.verdict : "");
        if (!c.verdict.empty()) {
            EXPECT_THROW(StartupCheck::settle(), flixel::AssetError);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, "korvessa: error: said while the check ran\n");
            EXPECT_NE(StartupCheck::checkedLevel(PlayState::levelFiles(2).map), nullptr);
        }
        for (const auto& [file, bytes] : originals) {
            std::ofstream(root_ / file, std::ios::binary | std::ios::trunc) << bytes;
        }
    }
    EXPECT_EQ(check(), "");
}

// The levels the check made ready are what the level loader plays, as long as their files are as
// the check found them; a map that reads but cannot be played stops start-up with the loader's
// line.
TEST_F(InstallTest, TheCheckedLevelsAreHandedToTheLevelLoader) {
    ASSERT_EQ(check(), "");
    for (int level = 1; level <= 3; ++level) {
        const PlayState::LevelFiles files = PlayState::levelFiles(level);
        const auto kept = StartupCheck::checkedLevel(files.map);
        ASSERT_NE(kept, nullptr) << files.map;
        EXPECT_EQ(LevelMap::reuse(kept, files.map, files.sheet), kept) << files.map;
        const flixel::TiledMap fresh(files.map);
        EXPECT_EQ(kept->map().width, fresh.width);
        EXPECT_EQ(kept->map().layers.size(), fresh.layers.size());
        EXPECT_EQ(kept->sheetPath(), files.sheet);
        EXPECT_FALSE(kept->sheet().empty());
    }
    EXPECT_EQ(StartupCheck::checkedLevel("assets/maps/mine.tmx"), nullptr);
    // A changed file is read afresh.
    const PlayState::LevelFiles one = PlayState::levelFiles(1);
    const fs::path level1 = root_ / one.map;
    fs::last_write_time(level1, fs::last_write_time(level1) + std::chrono::seconds(5));
    const auto kept = StartupCheck::checkedLevel(one.map);
    EXPECT_NE(LevelMap::reuse(kept, one.map, one.sheet), kept);
}

TEST_F(InstallTest, AShippedMapThatCannotBePlayedIsRefusedAtStartUp) {
    const PlayState::LevelFiles two = PlayState::levelFiles(2);
    const fs::path map = root_ / two.map;
    std::string text;
    {
        std::ifstream in(map);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The player's object drawn as a point: the horse's zone would be empty.
    const size_t player = text.find("type=\"player\"");
    ASSERT_NE(player, std::string::npos);
    const size_t end = text.find("/>", player);
    const size_t size = text.find(" width=", player);
    ASSERT_LT(size, end);
    text.replace(size, end - size, "");
    std::ofstream(map, std::ios::trunc) << text;

    std::string loader;
    try {
        LevelMap::load(two.map, two.sheet);
    } catch (const std::exception& e) {
        loader = e.what();
    }
    ASSERT_NE(loader.find("player"), std::string::npos) << loader;
    EXPECT_EQ(check(), loader);
}

TEST_F(InstallTest, MissingManifestIsNamed) {
    fs::remove(root_ / "manifest/default.json");
    EXPECT_NE(check().find("manifest/default.json"), std::string::npos) << check();
}

}  // namespace

// --- the game object ------------------------------------------------------------------------

namespace {

using flixel::FlxG;

class InitStateTest : public ::testing::Test {
  protected:
    void SetUp() override { flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR); }
    static flixel::FlxGameOptions headless() {
        flixel::FlxGameOptions o;
        o.headless = true;
        return o;
    }
};

TEST_F(InitStateTest, StartsAtTheTitleMenuWithTheCursorHiddenAndThePollHooked) {
    InitState game;
    EXPECT_EQ(FlxG::width, 640);
    EXPECT_EQ(FlxG::height, 480);
    EXPECT_EQ(FlxG::updateFramerate, 60);
    EXPECT_EQ(FlxG::drawFramerate, 60);
    EXPECT_FALSE(FlxG::mouse.visible);
    EXPECT_NE(FlxG::bitmap.get("assets/images/cursor.png"), nullptr);
    std::string error;
    ASSERT_TRUE(game.init(headless(), &error)) << error;

    game.step();
    EXPECT_NE(dynamic_cast<MenuState*>(FlxG::state), nullptr);
    // The poll ran in this update: with no pad in use it shows the cursor again.
    EXPECT_TRUE(FlxG::mouse.visible);

    flixel::FlxInputEvent press;
    press.type = flixel::FlxInputEvent::Type::PadDown;
    press.code = static_cast<int>(flixel::FlxGamepadInputID::A);
    game.injectEvent(press);
    game.step();
    EXPECT_TRUE(velmoor::Controls::usingGamepad);
    EXPECT_FALSE(FlxG::mouse.visible);
}

TEST_F(InitStateTest, LevelOptionStartsInThatLevel) {
    GameOptions options;
    options.startLevel = 2;
    InitState game(options);
    std::string error;
    ASSERT_TRUE(game.init(headless(), &error)) << error;
    game.step();
    EXPECT_NE(dynamic_cast<PlayState*>(FlxG::state), nullptr);
    EXPECT_EQ(PlayState::levelOn, 2);
}

// Destroying the game is the reset: whatever a run changed, the next game in the same process
// starts as the first one did.
TEST_F(InitStateTest, ASecondGameStartsAsTheFirstDid) {
    std::string error;
    {
        GameOptions options;
        options.startLevel = 2;
        InitState game(options);
        ASSERT_TRUE(game.init(headless(), &error)) << error;
        game.step();
        FlxG::sound.muted = true;
        FlxG::sound.volume = 0.3;
        FlxG::keys.enabled = false;
        FlxG::mouse.enabled = false;
        velmoor::Controls::usingGamepad = true;
        velmoor::Controls::aimAngle = 45.0;
        FlxG::worldBounds = flixel::FlxRect(1, 2, 3, 4);
        ASSERT_EQ(PlayState::levelOn, 2);
        ASSERT_NE(FlxG::sound.music, nullptr);
    }
    EXPECT_EQ(FlxG::game, nullptr);
    EXPECT_EQ(FlxG::state, nullptr);
    EXPECT_EQ(FlxG::sound.music, nullptr) << "the music track ends with its run";

    InitState game;
    EXPECT_FALSE(FlxG::sound.muted);
    EXPECT_EQ(FlxG::sound.volume, 1.0);
    EXPECT_TRUE(FlxG::keys.enabled);
    EXPECT_TRUE(FlxG::mouse.enabled);
    EXPECT_FALSE(velmoor::Controls::usingGamepad);
    EXPECT_FALSE(velmoor::Controls::aimAngle.has_value());
    EXPECT_EQ(PlayState::levelOn, 0);
    EXPECT_EQ(FlxG::signals.preUpdate.size(), 1u) << "one poll, not one per game made";
    ASSERT_TRUE(game.init(headless(), &error)) << error;
    game.step();
    EXPECT_NE(dynamic_cast<MenuState*>(FlxG::state), nullptr);
    EXPECT_EQ(FlxG::worldBounds.width, 660);
}

// A second game while one runs is refused, and the running one is left as it was.
TEST_F(InitStateTest, OnlyOneGameAtATime) {
    InitState game;
    velmoor::Controls::usingGamepad = true;
    EXPECT_THROW(InitState(), std::logic_error);
    EXPECT_TRUE(velmoor::Controls::usingGamepad);
    EXPECT_EQ(FlxG::game, &game);
}

TEST_F(InitStateTest, CursorHotSpotIsItsPixelSevenSeven) {
    std::string error;
    const auto cursor = platform::Image::load(
        std::string(KORVESSA_BUILD_DIR) + "/assets/images/cursor.png", &error);
    ASSERT_TRUE(cursor) << error;

    InitState game;
    ASSERT_TRUE(game.init(headless(), &error)) << error;
    flixel::FlxInputEvent move;
    move.type = flixel::FlxInputEvent::Type::MouseMove;
    move.x = 200;
    move.y = 150;
    game.injectEvent(move);
    game.step();
    ASSERT_TRUE(FlxG::mouse.visible);
    game.draw();
    const platform::Image shot = game.renderer()->readPixels();

    int opaque = 0;
    for (int y = 0; y < cursor->height(); ++y) {
        for (int x = 0; x < cursor->width(); ++x) {
            const uint32_t c = cursor->getPixel(x, y);
            if ((c >> 24) != 0xFF) {
                continue;
            }
            ++opaque;
            EXPECT_EQ(shot.getPixel(200 - 7 + x, 150 - 7 + y) | 0xFF000000u, c)
                << "cursor pixel " << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 0);
}

}  // namespace
