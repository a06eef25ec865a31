/*
 * Checks gamepad support from the text of an input script up to the game's controls, and then
 * where SDL's controller mappings come from. Script lines are first parsed and written back alone;
 * after that whole scripts are fed to a running game frame by frame, and the results are read from
 * the global FlxG::gamepads and Controls. The mapping tests open a windowed game instead, and
 * their files and environment variables must be in place before it is opened. They also redirect
 * the asset root, which is shared by the process and has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/InputScript.h"
#include "flixel/util/FlxSignal.h"
#include "game/run/Controls.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "support/Harness.h"
#include "support/ScopedEnv.h"

using flixel::FlxG;
using flixel::FlxInputEvent;
using flixel::InputScript;
using velmoor::Controls;

namespace {

// Uses EXPECT because GoogleTest's ASSERT macros only work in functions returning void. After a
// failed parse the test is marked as failed and goes on with an empty script.
InputScript parsed(const std::string& text) {
    std::string error;
    std::optional<InputScript> s = InputScript::parse(text, "pads.txt", &error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : InputScript{};
}

// The opposite of parsed(): the text must be refused, and the message is returned for comparison.
// The name "pads.txt" passed here is what the expected messages begin with; no such file is
// opened.
std::string errorOf(const std::string& text) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(text, "pads.txt", &error).has_value()) << text;
    return error;
}

// ---------------------------------------------------------------- the script's pad numbers

struct PadLine {
    // Both the input and the expected output of formatLine(), so it has to be spelled just as
    // formatLine() writes it, and it must be for frame 1, the number the test passes back in.
    const char* line;
    FlxInputEvent::Type type;
    int pad;
};

class PadNumberTest : public ::testing::TestWithParam<PadLine> {};

TEST_P(PadNumberTest, TrailingPadWordPicksThePad) {
    const PadLine& c = GetParam();
    const InputScript s = parsed(c.line);
    ASSERT_EQ(s.entries().size(), 1u);
    EXPECT_EQ(s.entries()[0].event.type, c.type);
    EXPECT_EQ(s.entries()[0].event.pad, c.pad);
    // Written back, the line reads the same (pad 0 without the word).
    EXPECT_EQ(InputScript::formatLine(1, s.entries()[0].event), c.line);
}

// Covers both ends of the range, 0 and 15, and puts the pad word after lines of different lengths:
// straight after the action, after a button, and after an axis with its value.
INSTANTIATE_TEST_SUITE_P(
    Lines, PadNumberTest,
    ::testing::Values(PadLine{"1 pad connect", FlxInputEvent::Type::PadConnect, 0},
                      PadLine{"1 pad connect pad=1", FlxInputEvent::Type::PadConnect, 1},
                      PadLine{"1 pad disconnect pad=15", FlxInputEvent::Type::PadDisconnect, 15},
                      PadLine{"1 pad down A pad=2", FlxInputEvent::Type::PadDown, 2},
                      PadLine{"1 pad up START pad=1", FlxInputEvent::Type::PadUp, 1},
                      PadLine{"1 pad axis RIGHT_X 0.5 pad=3", FlxInputEvent::Type::PadAxis, 3}));

// Kept out of the table above because it does not survive the round trip: pad 0 is written back
// without its word, so the text would differ.
TEST(PadNumber, ExplicitPadZeroIsTheDefault) {
    EXPECT_EQ(parsed("1 pad down A pad=0").entries()[0].event.pad, 0);
}

TEST(PadNumber, BadPadWordsNameTheLine) {
    // 16 is the first number past the range. The two-line script below has its fault on the second
    // line, so the message must count lines and say "pads.txt:2".
    EXPECT_EQ(errorOf("1 pad connect pad=16"), "pads.txt:1: pad: 'pad=16' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect\n2 pad down A pad=-1"),
              "pads.txt:2: pad: 'pad=-1' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect pad="), "pads.txt:1: pad: 'pad=' is not pad=0 to pad=15");
    EXPECT_EQ(errorOf("1 pad connect pad=1x"), "pads.txt:1: pad: 'pad=1x' is not pad=0 to pad=15");
    // Only gamepad lines have a pad, and only one.
    EXPECT_EQ(errorOf("1 key down A pad=1"),
              "pads.txt:1: unexpected 'pad=1' at the end of the line");
    // The first pad word is accepted, and the second is then reported as left over, with the same
    // message as a pad word on a key line.
    EXPECT_EQ(errorOf("1 pad connect pad=1 pad=2"),
              "pads.txt:1: unexpected 'pad=2' at the end of the line");
}

// ---------------------------------------------------------------- two pads through the real loop

class TwoPads : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs an empty FlxState, so that no game state reacts to the pads and the tests see only
        // the input handling.
        harness_ =
            std::make_unique<GameHarness>([] { return std::make_unique<flixel::FlxState>(); });
    }
    // Replays a script through the frame loop's own event hook, as --input does.
    void play(const std::string& text, int frames) {
        // Kept in a member because the hook reads it on every later frame, including those a test
        // steps after play() has returned.
        script_ = parsed(text);
        harness_->game().eventSource = [this](long frame, std::vector<FlxInputEvent>& events) {
            script_.eventsFor(frame, events);
        };
        harness_->step(frames);
    }
    // Returns -1 when no pad has been active, which cannot be confused with a real pad, as their
    // numbers start at 0.
    int lastActive() const {
        return FlxG::gamepads.lastActive ? FlxG::gamepads.lastActive->id : -1;
    }

    std::unique_ptr<Harness> harness_;
    InputScript script_;
};

TEST_F(TwoPads, TheSecondPadPlaysAsWellAsTheFirst) {
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "3 pad down A pad=1\n",
        3);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 2);
    ASSERT_NE(FlxG::gamepads.getByID(0), nullptr);
    ASSERT_NE(FlxG::gamepads.getByID(1), nullptr);
    // The first pad is untouched; the second one's A jumps and switches to gamepad play.
    EXPECT_FALSE(FlxG::gamepads.getByID(0)->pressed(flixel::FlxGamepadInputID::A));
    EXPECT_TRUE(Controls::jump());
    EXPECT_TRUE(Controls::usingGamepad);
    EXPECT_EQ(lastActive(), 1);
}

TEST_F(TwoPads, TheLastPadUsedAims) {
    // Runs 19 frames, to stop just before the first pad's push on frame 20, and then steps that
    // one frame on its own to compare before and after.
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "2 pad axis RIGHT_X 1 pad=1\n"   // the second pad aims right: the first push snaps
        "10 pad axis RIGHT_X 0 pad=1\n"  // and lets go
        "20 pad axis RIGHT_Y 1\n",       // the first pad pushes down and takes over
        19);
    ASSERT_TRUE(Controls::aimAngle.has_value());
    // The second pad's stick went back to the middle on frame 10, yet the aim still points right,
    // at 0 degrees: letting go keeps the last direction.
    EXPECT_DOUBLE_EQ(*Controls::aimAngle, 0);
    EXPECT_EQ(lastActive(), 1);
    harness_->step(1);
    EXPECT_EQ(lastActive(), 0);
    // Angles grow clockwise on the screen, so down is 90. stickAngle is the stick's own direction
    // and gets there within the frame.
    EXPECT_DOUBLE_EQ(Controls::stickAngle, 90);
    // Smoothed toward the first pad's stick, not snapped (the player was already on a pad).
    EXPECT_GT(*Controls::aimAngle, 0);
    EXPECT_LT(*Controls::aimAngle, 90);
}

TEST_F(TwoPads, UnpluggingTheActivePadHandsOverToTheOther) {
    // Pad 1 becomes the active one through its X button on frame 2 and is gone on frame 3. The
    // trigger on frame 4 comes from pad 0, and the run ends on that frame because
    // fireJustPressed() is about a press in the current frame.
    play(
        "1 pad connect\n"
        "1 pad connect pad=1\n"
        "2 pad down X pad=1\n"
        "3 pad disconnect pad=1\n"
        "4 pad down RIGHT_TRIGGER\n",
        4);
    EXPECT_EQ(FlxG::gamepads.numActiveGamepads(), 1);
    EXPECT_EQ(lastActive(), 0);
    EXPECT_TRUE(Controls::fireJustPressed());
}

// ---------------------------------------------------------------- where pad mappings come from

// A windowed game on SDL's dummy display, its data folder and the player's own data folder both
// scratch ones where a test may put a gamecontrollerdb.txt.
class PadMappings : public ::testing::Test {
  protected:
    // Two different GUIDs, so that a test can change the mapping of one pad and see that the other
    // keeps its own.
    static constexpr const char* kPad = "03000000aaaa0000bbbb000000000000";
    static constexpr const char* kOther = "03000000cccc0000dddd000000000000";

    void SetUp() override {
        // Creates dir_ as well, being its parent, so both places for a mapping file exist before a
        // test writes to them.
        std::filesystem::create_directories(dir_ / "home" / "korvessa");
        flixel::FlxAssets::setRoot(dir_.string());
    }
    void TearDown() override {
        // The game goes first, while its asset root and folders are still there. The root then
        // returns to the build folder for the tests that follow.
        game_.reset();
        flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    // Call it after the mapping files and variables are set. The window check matters because
    // headless runs read no mappings at all.
    void open() {
        game_ = std::make_unique<flixel::FlxGame>(
            640, 480, [] { return std::make_unique<flixel::FlxState>(); });
        std::string error;
        ASSERT_TRUE(game_->init(flixel::FlxGameOptions{}, &error)) << error;
        ASSERT_NE(game_->window(), nullptr);
    }
    // The name SDL gives the pad with this GUID ("" when it knows none).
    static std::string nameFor(const char* guid) {
        // A mapping reads "GUID,name,bindings", so the name lies between the first two commas:
        // "0300...,Data Pad,a:b0,..." gives "Data Pad". An empty mapping has no comma and gives
        // "".
        const std::string m = platform::Window::controllerMappingFor(guid);
        const size_t comma = m.find(',');
        return comma == std::string::npos ? ""
                                          : m.substr(comma + 1, m.find(',', comma + 1) - comma - 1);
    }
    static std::string line(const char* guid, const char* name) {
        // SDL skips mappings marked for another platform, so lines built here only take effect on
        // Linux.
        return std::string(guid) + "," + name + ",a:b0,b:b1,x:b2,y:b3,platform:Linux,";
    }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << "# mappings for the test\n" << text;
    }
    std::filesystem::path dataDb() const { return dir_ / "gamecontrollerdb.txt"; }
    std::filesystem::path homeDb() const {
        return dir_ / "home" / "korvessa" / "gamecontrollerdb.txt";
    }

    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    // This variable beats both files, so one set on the machine running the tests would change the
    // names they expect.
    ScopedEnv noEnvMapping_{"SDL_GAMECONTROLLERCONFIG", nullptr};
    // The process number keeps test programs running at the same time out of each other's folders.
    // It must be declared before home_, whose initializer uses it.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("korvessa-pads-" + std::to_string(::getpid()));
    // SDL's per-user folder (SDL_GetPrefPath) follows XDG_DATA_HOME.
    ScopedEnv home_{"XDG_DATA_HOME", (dir_ / "home").c_str()};
    std::unique_ptr<flixel::FlxGame> game_;
};

// The starting point for the tests below: SDL has no built-in name for either GUID, so names seen
// there come from the files or the environment.
TEST_F(PadMappings, WithoutFilesSdlKnowsNeitherPad) {
    open();
    EXPECT_EQ(nameFor(kPad), "");
    EXPECT_EQ(nameFor(kOther), "");
}

TEST_F(PadMappings, AFileBesideTheDataTeachesSdlNewPads) {
    write(dataDb(), line(kPad, "Data Pad") + "\n" + line(kOther, "Other Pad") + "\n");
    open();
    EXPECT_EQ(nameFor(kPad), "Data Pad");
    EXPECT_EQ(nameFor(kOther), "Other Pad");
}

TEST_F(PadMappings, ThePlayersOwnFileCorrectsTheDataFolders) {
    write(dataDb(), line(kPad, "Data Pad") + "\n" + line(kOther, "Other Pad") + "\n");
    // Lists only one of the two pads, to show that the player's file overrides pad by pad and does
    // not replace the whole data file.
    write(homeDb(), line(kPad, "Home Pad") + "\n");
    open();
    EXPECT_EQ(nameFor(kPad), "Home Pad");
    EXPECT_EQ(nameFor(kOther), "Other Pad");
}

TEST_F(PadMappings, TheEnvironmentWinsOverBothFiles) {
    write(dataDb(), line(kPad, "Data Pad") + "\n");
    write(homeDb(), line(kPad, "Home Pad") + "\n");
    const std::string env = line(kPad, "Env Pad");
    ScopedEnv config("SDL_GAMECONTROLLERCONFIG", env.c_str());
    open();
    EXPECT_EQ(nameFor(kPad), "Env Pad");
}

TEST_F(PadMappings, ABrokenFileIsNoReasonNotToStart) {
    write(dataDb(),
          std::string("this is, not a mapping\n\x01\x02\xff\n") + line(kOther, "Other Pad") + "\n");
    // Leaves a file with nothing but the comment line that write() adds.
    write(homeDb(), "");
    open();
    EXPECT_EQ(nameFor(kOther), "Other Pad");
}

// A file with mappings of which SDL takes none is named once, with the first line's problem; a
// file of which anything is of use, here or on another platform, or with no mapping in it at
// all, is taken quietly.
TEST_F(PadMappings, AFileThatYieldsNothingIsNamedOnce) {
    struct Case {
        const char* what;
        std::string text;     // after the comment line the test puts first
        std::string problem;  // "" when no warning is due
    };
    const std::string good = line(kPad, "Data Pad");
    const std::vector<Case> cases = {
        {"random bytes", std::string("\x8f\x01\xfe\x00\x7f\x80 zq\n\x13\x37,", 13),
         "line 2: "
         "the GUID is not 32 hexadecimal digits"},
        {"cut in its GUID", good.substr(0, 14), "line 2: the GUID is not 32 hexadecimal digits"},
        {"bad GUIDs",
         "zz000000aaaa0000bbbb000000000000,Bad Pad,a:b0,\n"
         "03000000aaaa0000bbbb00000000000,Short Pad,a:b0,\n",
         "line 2: the GUID is not 32 hexadecimal digits"},
        {"cut after its GUID", good.substr(0, 33), "line 2: SDL cannot use it ("},
        {"a NUL in it", good.substr(0, 40) + std::string(1, '\0') + good.substr(40),
         "line 2: holds a NUL byte"},
        {"one good line among bad ones", "zz\n" + good + "\n", ""},
        {"another platform's", std::string(kOther) + ",Mac Pad,a:b0,platform:Mac OS X,\n", ""},
        {"comments only", "\n   \n# nothing yet\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(dataDb(), c.text);
        // Warnings are on only while the game opens, and the capture spans the same stretch, since
        // the mapping files are read then.
        platform::setWarningsEnabled(true);
        ::testing::internal::CaptureStderr();
        open();
        const std::string err = ::testing::internal::GetCapturedStderr();
        platform::setWarningsEnabled(false);
        // Closes the game inside the loop, so that the next case opens a new one that reads the
        // rewritten file.
        game_.reset();
        // The lines about the file (a scratch data folder also lacks the window's icon).
        std::vector<std::string> named;
        std::istringstream lines(err);
        for (std::string l; std::getline(lines, l);) {
            if (l.find(dataDb().string()) != std::string::npos) {
                named.push_back(l);
            }
        }
        if (c.problem.empty()) {
            EXPECT_TRUE(named.empty()) << err;
            continue;
        }
        // The text stops after the problem, without a closing bracket, because for "SDL cannot use
        // it (" more detail follows that the test leaves open.
        const std::string want = "korvessa: warning: " + dataDb().string() +
                                 ": holds no controller mapping SDL can use (" + c.problem;
        ASSERT_EQ(named.size(), 1u) << err;
        // rfind() from position 0 can only match at the start, so this asks whether the line
        // begins with the wanted text.
        EXPECT_EQ(named[0].rfind(want, 0), 0u) << err;
    }
}

TEST_F(PadMappings, HeadlessRunsReadNoMappings) {
    // The same kind of file gives the pad its name in a windowed run, so the empty mapping below
    // comes from running headless and not from a missing file.
    write(dataDb(), line(kPad, "Data Pad") + "\n");
    Harness h([] { return std::make_unique<flixel::FlxState>(); });
    EXPECT_EQ(platform::Window::controllerMappingFor(kPad), "");
}

}  // namespace
