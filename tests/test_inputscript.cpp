// Input scripts: the line format, its error messages, and recordings that replay as recorded.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "flixel/FlxG.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "flixel/system/FlxTrace.h"
#include "flixel/system/InputRecorder.h"
#include "flixel/system/InputScript.h"
#include "support/Harness.h"

using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxInputEvent;
using flixel::FlxKey;
using flixel::InputRecorder;
using flixel::InputScript;
using Type = FlxInputEvent::Type;

namespace {

// Checks the text format for input scripts from both ends: parsing good and bad lines, formatting
// events back to text, recording events to a file, and replaying that file through the game loop.
// make builds events for the tables and expectSame compares them field by field, so the format
// tests state their expectations as plain events. The recorder tests write a temporary file, close
// it, and only then read or load it. The last part drives a GameHarness twice, once with injected
// input that is recorded and once fed from the recording, and requires equal trace lines from both
// runs.
FlxInputEvent make(Type type, int code = 0, double x = 0, double y = 0) {
    FlxInputEvent e;
    e.type = type;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

// Compares doubles with EXPECT_EQ, not with a tolerance, so text written by formatLine must read
// back to the identical value: 479.875 or -0.333 may not drift. The checks are non-fatal, so one
// failure lists each field that differs, with where naming the line or event at fault.
void expectSame(const FlxInputEvent& a, const FlxInputEvent& b, const std::string& where) {
    EXPECT_EQ(a.type, b.type) << where;
    EXPECT_EQ(a.code, b.code) << where;
    EXPECT_EQ(a.pad, b.pad) << where;
    EXPECT_EQ(a.x, b.x) << where;
    EXPECT_EQ(a.y, b.y) << where;
    EXPECT_EQ(a.place, b.place) << where;
}

// One row: the script text, and the single frame number and event it must yield. Fields that make
// leaves alone keep the defaults of FlxInputEvent, so a row also demands that the parser leaves
// pad and place at those defaults.
struct GoodLine {
    const char* text;
    long frame;
    FlxInputEvent event;
};

// GoogleTest uses this to print the parameter, so a failing case shows its script line rather than
// raw bytes. It has to stay in the same namespace as GoodLine to be found by argument-dependent
// lookup.
std::ostream& operator<<(std::ostream& os, const GoodLine& c) {
    return os << "'" << c.text << "'";
}

class GoodLineTest : public ::testing::TestWithParam<GoodLine> {};

// Asserts, rather than expects, that there is a script with exactly one entry, because the lines
// after it dereference the optional and read entries()[0].
TEST_P(GoodLineTest, ParsesToItsEvent) {
    const GoodLine c = GetParam();
    std::string error;
    auto script = InputScript::parse(c.text, "s.txt", &error);
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_EQ(script->entries().size(), 1u);
    EXPECT_EQ(script->entries()[0].frame, c.frame);
    expectSame(script->entries()[0].event, c.event, c.text);
}

// Beyond one row per kind of event, several rows pin down the spacing rules: leading and trailing
// blanks, tabs or double spaces between words, a trailing carriage return, and a comment after the
// event. Numbers may be negative or in exponent form, so "-3 1e2" gives x -3 and y 100. A finger
// number is kept in code, as in "touch up 99", and an axis value in x.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodLineTest,
    ::testing::Values(
        GoodLine{"1 key down A", 1, make(Type::KeyDown, static_cast<int>(FlxKey::A))},
        GoodLine{"7 key up SPACE", 7, make(Type::KeyUp, static_cast<int>(FlxKey::SPACE))},
        GoodLine{"2 key down F12", 2, make(Type::KeyDown, static_cast<int>(FlxKey::F12))},
        GoodLine{"2 key down ZERO", 2, make(Type::KeyDown, static_cast<int>(FlxKey::ZERO))},
        GoodLine{"3 key down ESCAPE # leave", 3,
                 make(Type::KeyDown, static_cast<int>(FlxKey::ESCAPE))},
        GoodLine{"  4\tmouse move 320 240.5  ", 4, make(Type::MouseMove, 0, 320, 240.5)},
        GoodLine{"4 mouse move -3 1e2", 4, make(Type::MouseMove, 0, -3, 100)},
        GoodLine{"5 mouse down left", 5, make(Type::MouseDown)},
        GoodLine{"5 mouse up left\r", 5, make(Type::MouseUp)},
        GoodLine{"6 pad connect", 6, make(Type::PadConnect)},
        GoodLine{"6 pad disconnect", 6, make(Type::PadDisconnect)},
        GoodLine{"8 pad down START", 8,
                 make(Type::PadDown, static_cast<int>(FlxGamepadInputID::START))},
        GoodLine{"8 pad up RIGHT_TRIGGER", 8,
                 make(Type::PadUp, static_cast<int>(FlxGamepadInputID::RIGHT_TRIGGER))},
        GoodLine{"8 pad down DPAD_LEFT", 8,
                 make(Type::PadDown, static_cast<int>(FlxGamepadInputID::DPAD_LEFT))},
        GoodLine{"9 pad axis RIGHT_X -0.75", 9,
                 make(Type::PadAxis, static_cast<int>(FlxGamepadAnalogAxis::RIGHT_X), -0.75)},
        GoodLine{"9 pad axis LEFT_TRIGGER 1", 9,
                 make(Type::PadAxis, static_cast<int>(FlxGamepadAnalogAxis::LEFT_TRIGGER), 1)},
        GoodLine{"3 touch down 2 -40 500.5", 3, make(Type::TouchDown, 2, -40, 500.5)},
        GoodLine{"3 touch move 0 10 20", 3, make(Type::TouchMove, 0, 10, 20)},
        GoodLine{"4 touch up 99", 4, make(Type::TouchUp, 99)},
        GoodLine{"10 window focus lost", 10, make(Type::FocusLost)},
        GoodLine{"11 window  focus\tgained", 11, make(Type::FocusGained)},
        GoodLine{"1000000 quit", 1000000, make(Type::Quit)}));

// Here error is the whole expected message, including the file name and line prefix, so changing
// any wording in the parser means changing the matching row.
struct BadLine {
    const char* text;
    const char* error;
};

std::ostream& operator<<(std::ostream& os, const BadLine& c) {
    return os << "'" << c.text << "'";
}

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

// A failed parse must give both an empty optional and a message. The first check is non-fatal, so
// the message is still compared when a bad line is wrongly accepted.
TEST_P(BadLineTest, NamesFileLineAndProblem) {
    const BadLine c = GetParam();
    std::string error;
    auto script = InputScript::parse(c.text, "run.txt", &error);
    EXPECT_FALSE(script.has_value());
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    ::testing::Values(
        BadLine{"x key down A", "run.txt:1: 'x' is not a frame number"},
        BadLine{"1.5 quit", "run.txt:1: '1.5' is not a frame number"},
        BadLine{"-2 quit", "run.txt:1: frame numbers start at 1"},
        BadLine{"99999999999999999999999 quit",
                "run.txt:1: '99999999999999999999999' is not a frame number"},
        BadLine{"0 quit", "run.txt:1: frame numbers start at 1"},
        BadLine{"# header\n\n5 quit\n3 quit",
                "run.txt:4: frame 3 comes after frame 5; frame numbers must not go down"},
        BadLine{"12", "run.txt:1: missing event after the frame number"},
        BadLine{
            "1 jump",
            "run.txt:1: unknown event 'jump' (expected key, mouse, pad, touch, window or quit)"},
        BadLine{"1 touch down",
                "run.txt:1: touch: expected 'down', 'move' or 'up' and a finger number"},
        BadLine{"1 touch tap 0 1 2",
                "run.txt:1: touch: expected 'down', 'move' or 'up', got 'tap'"},
        BadLine{"1 touch down x 1 2", "run.txt:1: touch: 'x' is not a finger number (0 to 99)"},
        BadLine{"1 touch down 100 1 2", "run.txt:1: touch: '100' is not a finger number (0 to 99)"},
        BadLine{"1 touch down 1.5 1 2", "run.txt:1: touch: '1.5' is not a finger number (0 to 99)"},
        BadLine{"1 touch move 0 4", "run.txt:1: touch: expected X and Y after the finger"},
        BadLine{"1 touch down 0 4 inf", "run.txt:1: touch: 'inf' is not a number"},
        BadLine{"1 touch up 0 4", "run.txt:1: unexpected '4' at the end of the line"},
        BadLine{"1 quit now", "run.txt:1: unexpected 'now' at the end of the line"},
        BadLine{"1 window", "run.txt:1: window: expected 'focus lost' or 'focus gained'"},
        BadLine{"1 window focus", "run.txt:1: window: expected 'focus lost' or 'focus gained'"},
        BadLine{"1 window size lost", "run.txt:1: window: expected 'focus', got 'size'"},
        BadLine{"1 window focus away",
                "run.txt:1: window focus: expected 'lost' or 'gained', got 'away'"},
        BadLine{"1 window focus lost now", "run.txt:1: unexpected 'now' at the end of the line"},
        BadLine{"1 key down", "run.txt:1: key: expected 'down' or 'up' and a key name"},
        BadLine{"1 key press A", "run.txt:1: key: expected 'down' or 'up', got 'press'"},
        BadLine{"1 key down FOO", "run.txt:1: unknown key 'FOO'"},
        BadLine{"1 key down ANY", "run.txt:1: unknown key 'ANY'"},
        BadLine{"1 key down A B", "run.txt:1: unexpected 'B' at the end of the line"},
        BadLine{"1 mouse", "run.txt:1: mouse: expected 'move', 'down' or 'up'"},
        BadLine{"1 mouse click left",
                "run.txt:1: mouse: expected 'move', 'down' or 'up', got 'click'"},
        BadLine{"1 mouse move 3", "run.txt:1: mouse move: expected X and Y"},
        BadLine{"1 mouse move 3 y", "run.txt:1: mouse move: 'y' is not a number"},
        BadLine{"1 mouse move nan 2", "run.txt:1: mouse move: 'nan' is not a number"},
        BadLine{"1 mouse move 1 2 3", "run.txt:1: unexpected '3' at the end of the line"},
        BadLine{"1 mouse down", "run.txt:1: mouse: expected a button name ('left')"},
        BadLine{"1 mouse down right",
                "run.txt:1: unknown mouse button 'right' (only 'left' is used)"},
        BadLine{"1 pad", "run.txt:1: pad: expected connect, disconnect, down, up or axis"},
        BadLine{"1 pad wiggle",
                "run.txt:1: pad: expected connect, disconnect, down, up or axis, got 'wiggle'"},
        BadLine{"1 pad connect 2", "run.txt:1: unexpected '2' at the end of the line"},
        BadLine{"1 pad down", "run.txt:1: pad: expected a button name"},
        BadLine{"1 pad down Z", "run.txt:1: unknown gamepad button 'Z'"},
        BadLine{"1 pad down LEFT_STICK_DIGITAL_UP",
                "run.txt:1: unknown gamepad button 'LEFT_STICK_DIGITAL_UP'"},
        BadLine{"1 pad down RIGHT_ANALOG_STICK",
                "run.txt:1: unknown gamepad button 'RIGHT_ANALOG_STICK'"},
        BadLine{"1 pad axis RIGHT_X", "run.txt:1: pad axis: expected an axis name and a value"},
        BadLine{"1 pad axis TWIST 0", "run.txt:1: unknown gamepad axis 'TWIST'"},
        BadLine{"1 pad axis RIGHT_X half", "run.txt:1: pad axis: 'half' is not a number"},
        BadLine{"1 pad axis RIGHT_X 1.5", "run.txt:1: pad axis: value 1.5 is outside -1..1"},
        BadLine{"1 pad axis RIGHT_X -inf", "run.txt:1: pad axis: '-inf' is not a number"}));

// Several events may share a frame, since only going down is an error, and they must come back in
// file order. Frame 3 relies on this: D goes up, then SPACE goes down and up within the one frame,
// and a different order would mean different input.
TEST(InputScript, CommentsBlankLinesAndFrameGrouping) {
    const char* text =
        "# a walk to the right\n"
        "\n"
        "   \t\n"
        "1 key down D\n"
        "1 mouse move 10 20   # aim\n"
        "3 key up D\n"
        "3 key down SPACE\n"
        "3 key up SPACE\n"
        "10 quit";  // no final newline
    std::string error;
    auto script = InputScript::parse(text, "walk.txt", &error);
    ASSERT_TRUE(script) << error;
    // Two events on frame 1, three on frame 3 and one on frame 10. Comment lines, the empty line
    // and the line of only blanks add no entries.
    EXPECT_EQ(script->entries().size(), 6u);
    EXPECT_EQ(script->lastFrame(), 10);

    std::vector<FlxInputEvent> got;
    script->eventsFor(1, got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, Type::KeyDown);
    EXPECT_EQ(got[1].type, Type::MouseMove);
    // Emptied between frames so that each size check counts one frame's events, whether eventsFor
    // appends or replaces. After frame 2 no clear is needed, as the vector was just checked to be
    // empty.
    got.clear();
    script->eventsFor(2, got);
    EXPECT_TRUE(got.empty());
    script->eventsFor(3, got);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, Type::KeyUp);
    EXPECT_EQ(got[1].type, Type::KeyDown);
    EXPECT_EQ(got[2].type, Type::KeyUp);
    got.clear();
    script->eventsFor(10, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, Type::Quit);
}

// A script with nothing but comments is a success with no entries, not an error. Its lastFrame is
// 0, which cannot be confused with a real frame because those start at 1.
TEST(InputScript, EmptyScriptIsValid) {
    std::string error;
    auto script = InputScript::parse("# nothing\n\n", "e.txt", &error);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->entries().empty());
    EXPECT_EQ(script->lastFrame(), 0);
}

TEST(InputScript, LineNumbersCountCommentsAndWindowsLineEnds) {
    std::string error;
    EXPECT_FALSE(InputScript::parse("# one\r\n1 quit\r\n\r\n2 key down NOPE\r\n", "w.txt", &error));
    EXPECT_EQ(error, "w.txt:4: unknown key 'NOPE'");
}

// A file that cannot be found is reported with its path alone, without a line number, since no
// line was read.
TEST(InputScript, MissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(InputScript::load("/nonexistent/dir/script.txt", &error));
    EXPECT_EQ(error, "/nonexistent/dir/script.txt: file not found");
}

// Guards the agreement between formatLine and parse: an event type added to one but not the other,
// or a number written with too few digits, breaks the round trip.
TEST(InputScript, FormatParsesBackToTheSameEvent) {
    const std::vector<FlxInputEvent> events = {
        make(Type::KeyDown, static_cast<int>(FlxKey::W)),
        make(Type::KeyUp, static_cast<int>(FlxKey::NINE)),
        make(Type::MouseMove, 0, 0.1, 479.875),
        make(Type::MouseDown),
        make(Type::MouseUp),
        make(Type::PadConnect),
        make(Type::PadDown, static_cast<int>(FlxGamepadInputID::LEFT_SHOULDER)),
        make(Type::PadUp, static_cast<int>(FlxGamepadInputID::GUIDE)),
        make(Type::PadAxis, static_cast<int>(FlxGamepadAnalogAxis::RIGHT_Y), -0.333),
        make(Type::PadDisconnect),
        make(Type::TouchDown, 3, -12.5, 481),
        make(Type::TouchMove, 3, 100, 0.25),
        make(Type::TouchUp, 3),
        make(Type::FocusLost),
        make(Type::FocusGained),
        make(Type::Quit),
    };
    // The index plus one serves as the frame number, because the parser refuses frame 0.
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string line = InputScript::formatLine(static_cast<long>(i + 1), events[i]);
        std::string error;
        auto script = InputScript::parse(line, "f.txt", &error);
        ASSERT_TRUE(script) << line << ": " << error;
        ASSERT_EQ(script->entries().size(), 1u);
        EXPECT_EQ(script->entries()[0].frame, static_cast<long>(i + 1));
        expectSame(script->entries()[0].event, events[i], line);
    }
    // A round trip alone would also pass if writer and reader changed together, which would make
    // existing scripts unreadable. These literal strings hold the written form itself in place.
    EXPECT_EQ(InputScript::formatLine(12, make(Type::KeyDown, static_cast<int>(FlxKey::SPACE))),
              "12 key down SPACE");
    EXPECT_EQ(InputScript::formatLine(3, make(Type::PadAxis, 2, 0.5)), "3 pad axis RIGHT_X 0.5");

    // A key pressed where another layout has it keeps its place; one where a US keyboard has it
    // says nothing of it.
    FlxInputEvent azerty = make(Type::KeyDown, static_cast<int>(FlxKey::Q));
    azerty.place = static_cast<int>(FlxKey::A);
    EXPECT_EQ(InputScript::formatLine(7, azerty), "7 key down Q place=A");
    std::string error;
    auto script = InputScript::parse("7 key down Q place=A\n8 key up D place=D", "f.txt", &error);
    ASSERT_TRUE(script) << error;
    expectSame(script->entries()[0].event, azerty, "place=A");
    // D at the place of D is read as -1, the same as when no place is given, so the two spellings
    // yield equal events.
    EXPECT_EQ(script->entries()[1].event.place, -1) << "a place that is the key's own";
    EXPECT_FALSE(InputScript::parse("1 key down Q place=NOWHERE", "f.txt", &error));
    EXPECT_EQ(error, "f.txt:1: key: unknown place 'place=NOWHERE'");
}

// Gives each test its own recording path and removes the file afterwards, even when a fatal
// assertion ended the test early.
class RecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart, and the test name
        // separates the tests within one process.
        path_ = std::filesystem::temp_directory_path() /
                ("korvessa_rec_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // Returns the file's bytes as one string, or an empty string if the file cannot be opened.
    // Call it after the recorder is closed, so that the text is complete.
    std::string readAll() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path path_;
};

// Uses frames that repeat (1, 4, 9, 15) and frames with gaps between them, so both the order
// within a frame and the frame numbers themselves must survive the file.
TEST_F(RecorderTest, RecordingReplaysAsRecorded) {
    struct Applied {
        long frame;
        FlxInputEvent event;
    };
    FlxInputEvent padTwo = make(Type::PadDown, static_cast<int>(FlxGamepadInputID::A));
    padTwo.pad = 2;  // the only pad, whatever the device calls it
    const std::vector<Applied> applied = {
        {1, make(Type::MouseMove, 0, 100.25, 200)},
        {1, make(Type::KeyDown, static_cast<int>(FlxKey::D))},
        {4, make(Type::PadConnect)},
        {4, padTwo},
        {9, make(Type::KeyUp, static_cast<int>(FlxKey::D))},
        {9, make(Type::MouseDown)},
        {12, make(Type::MouseUp)},
        {15, make(Type::FocusLost)},
        {15, make(Type::FocusGained)},
        {20, make(Type::Quit)},
    };
    std::string error;
    InputRecorder rec;
    ASSERT_TRUE(rec.open(path_.string(), &error)) << error;
    for (const Applied& a : applied) {
        rec.record(a.frame, a.event);
    }
    // The recording is closed before it is loaded, so the reader sees the finished file and any
    // write error shows up here instead of as a puzzling parse failure.
    ASSERT_TRUE(rec.close(&error)) << error;

    auto script = InputScript::load(path_.string(), &error);
    ASSERT_TRUE(script) << error;
    // Fatal on purpose: the loop indexes both lists with the same i, and a missing or extra entry
    // would shift each later comparison.
    ASSERT_EQ(script->entries().size(), applied.size());
    for (size_t i = 0; i < applied.size(); ++i) {
        FlxInputEvent want = applied[i].event;
        // The line format has no field for a pad number, so an event recorded from pad 2 reads
        // back as pad 0. The expected copy is changed to match; the other fields must be equal as
        // they were.
        want.pad = 0;
        EXPECT_EQ(script->entries()[i].frame, applied[i].frame);
        expectSame(script->entries()[i].event, want, "event " + std::to_string(i));
    }
}

// The recorder compares an axis value with the last one for that axis after rounding to three
// decimals. So 0.12345 and 0.1234 both become 0.123 and the second is dropped, while the same
// value on the other axis is kept. A small negative value must come out as "0", not "-0".
TEST_F(RecorderTest, AxisValuesAreRoundedAndRepeatsLeftOut) {
    std::string error;
    InputRecorder rec;
    ASSERT_TRUE(rec.open(path_.string(), &error)) << error;
    const int rx = static_cast<int>(FlxGamepadAnalogAxis::RIGHT_X);
    const int ry = static_cast<int>(FlxGamepadAnalogAxis::RIGHT_Y);
    rec.record(1, make(Type::PadConnect));
    rec.record(2, make(Type::PadAxis, rx, 0.12345));
    rec.record(3, make(Type::PadAxis, rx, 0.1234));   // same after rounding
    rec.record(3, make(Type::PadAxis, ry, 0.1234));   // another axis
    rec.record(4, make(Type::PadAxis, rx, -0.0001));  // rounds to 0
    rec.record(5, make(Type::PadAxis, rx, 0.0002));   // still 0
    // Unplugging and reconnecting has to clear the remembered axis values. RIGHT_Y was last
    // written as 0.123, so without that the 0.123 on frame 7 would be taken for a repeat and lost
    // from the replay.
    rec.record(6, make(Type::PadDisconnect));
    rec.record(7, make(Type::PadConnect));
    rec.record(7, make(Type::PadAxis, ry, 0.123));  // a new pad: recorded again
    ASSERT_TRUE(rec.close(&error));
    // Nine events go in and the repeats on frames 3 and 5 are dropped, which leaves seven. The
    // header line at the top of the file is not counted.
    EXPECT_EQ(rec.linesWritten(), 7);
    const std::string text = readAll();
    // Skips the header, which is one line, so its wording can change without breaking the
    // comparison. Only its leading '#' is checked, since that is what makes the parser treat it as
    // a comment.
    const std::string body = text.substr(text.find('\n') + 1);
    EXPECT_EQ(body,
              "1 pad connect\n"
              "2 pad axis RIGHT_X 0.123\n"
              "3 pad axis RIGHT_Y 0.123\n"
              "4 pad axis RIGHT_X 0\n"
              "6 pad disconnect\n"
              "7 pad connect\n"
              "7 pad axis RIGHT_Y 0.123\n");
    EXPECT_EQ(text[0], '#');
}

TEST(InputRecorderOpen, UnwritablePathIsNamed) {
    InputRecorder rec;
    std::string error;
    EXPECT_FALSE(rec.open("/nonexistent/dir/rec.txt", &error));
    // rfind with position 0 can match only at the start of the string, so this is a "starts with"
    // test. Whatever follows the prefix is left open.
    EXPECT_EQ(error.rfind("/nonexistent/dir/rec.txt: cannot write the recording", 0), 0u) << error;
    EXPECT_FALSE(rec.isOpen());
}

}  // namespace

// --- through the real frame loop ------------------------------------------------------------

namespace {

// Handed to GameHarness as a function rather than as a state, so each harness gets a new, empty
// state with nothing carried over from an earlier run.
std::unique_ptr<flixel::FlxState> emptyState() {
    return std::make_unique<flixel::FlxState>();
}

// A live session: events injected as a device would deliver them, recorded by the loop's hook.
std::vector<std::string> playLive(const std::string& recording) {
    // The harness is built with the same arguments as in replay. Both runs must start alike, or
    // their traces would differ for reasons unrelated to the recording.
    GameHarness h(emptyState, 5);
    InputRecorder rec;
    std::string error;
    EXPECT_TRUE(rec.open(recording, &error)) << error;
    // Set before the first step so that no applied event is missed. The frame number comes from
    // the loop itself, which is the number eventSource will be asked for during replay. rec is
    // captured by reference and must stay alive while the harness steps.
    h.game().onEventApplied = [&](long frame, const FlxInputEvent& e) { rec.record(frame, e); };

    std::vector<std::string> trace;
    // Adds one trace line per update, taken after the step, so trace[i] is the state after update
    // i + 1. Input injected between calls first shows in the next line.
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            h.step();
            trace.push_back(flixel::FlxTrace::frameLine(h.frame()));
        }
    };
    h.mouseMove(100.5, 200.25);
    step(1);
    h.keyDown(FlxKey::D);
    step(3);
    h.padConnect(0);
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_X, 0.75);
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, -0.5);
    step(2);
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, 0.5);
    h.padButton(0, FlxGamepadInputID::RIGHT_TRIGGER, true);
    step(5);
    h.padButton(0, FlxGamepadInputID::RIGHT_TRIGGER, false);
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_X, 0);  // the stick let go
    h.padAxis(0, FlxGamepadAnalogAxis::RIGHT_Y, 0);
    h.keyUp(FlxKey::D);
    step(1);
    h.click();
    step(4);
    h.mouseMove(10, 20);
    step(3);
    // Must happen before the caller replays the file, so that the recording is complete on disk.
    EXPECT_TRUE(rec.close(&error)) << error;
    return trace;
}

std::vector<std::string> replay(const std::string& recording, size_t frames) {
    GameHarness h(emptyState, 5);
    std::string error;
    auto script = InputScript::load(recording, &error);
    EXPECT_TRUE(script) << error;
    // ASSERT macros need a function that returns void, so the failure is recorded with EXPECT and
    // the function leaves by hand before script is dereferenced. The empty result then fails the
    // caller's size check.
    if (!script) {
        return {};
    }
    // The loop asks for events by frame number and the script supplies those stored for it, so no
    // input is injected by hand here. The lambda refers to script, which must outlive the stepping
    // below.
    h.game().eventSource = [&](long frame, std::vector<FlxInputEvent>& events) {
        script->eventsFor(frame, events);
    };
    std::vector<std::string> trace;
    for (size_t i = 0; i < frames; ++i) {
        h.step();
        trace.push_back(flixel::FlxTrace::frameLine(h.frame()));
    }
    return trace;
}

// Compares whole trace lines as text, so any value in them that depends on when or how an event
// was applied has to match, not just the input fields.
TEST(RecordReplay, ARecordedSessionReplaysToTheSameTrace) {
    const std::string recording =
        (std::filesystem::temp_directory_path() /
         ("korvessa_record_replay_" + std::to_string(::getpid()) + ".txt"))
            .string();
    const std::vector<std::string> live = playLive(recording);
    // The steps in playLive add up to 1 + 3 + 2 + 5 + 1 + 4 + 3 = 19. The indexes below depend on
    // that schedule: live[4] is the first update after the pad connects, so changing a step count
    // means adjusting them.
    ASSERT_EQ(live.size(), 19u);
    // The session did what it should: the stick took over, then the mouse took back.
    EXPECT_NE(live[4].find("\"usingGamepad\":true"), std::string::npos) << live[4];
    // In this update the stick returns to zero and D is released. Neither hands control back, so
    // the gamepad still counts as in use.
    EXPECT_NE(live[11].find("\"usingGamepad\":true"), std::string::npos) << live[11];
    // The last update, by which time the click and the later mouse move have been handled.
    EXPECT_NE(live[18].find("\"usingGamepad\":false"), std::string::npos) << live[18];

    const std::vector<std::string> again = replay(recording, live.size());
    ASSERT_EQ(again.size(), live.size());
    // The update number in the message starts at 1, so update 5 refers to index 4.
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(again[i], live[i]) << "update " << i + 1;
    }
    std::filesystem::remove(recording);
}

TEST(Trace, LineHoldsTheFrameLoopKeysInOrder) {
    GameHarness h(emptyState, 1);
    h.mouseMove(3, 4);
    h.step();
    const std::string line = flixel::FlxTrace::frameLine(h.frame());
    // Fragments in the order they must appear. Where one includes punctuation or a neighbouring
    // key, that is checked too: the comma in "frame":1, rules out 10, and volume and muted must
    // stand side by side.
    const char* keys[] = {"\"frame\":1,",
                          "\"state\":",
                          "\"mouse\":{\"x\":3,\"y\":4,",
                          "\"usingGamepad\":false",
                          "\"aimAngle\":null",
                          "\"sounds\":[]",
                          "\"music\":",
                          "\"volume\":1,\"muted\":false,",
                          "\"camera\":{\"scrollX\":",
                          "\"worldBounds\":["};
    size_t at = 0;
    for (const char* k : keys) {
        const size_t found = line.find(k, at);
        ASSERT_NE(found, std::string::npos) << k << " missing or out of order in " << line;
        // The next search starts at this match, so a key that occurs only earlier in the line
        // counts as missing. That is how the order is checked without parsing the JSON.
        at = found;
    }
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
}

}  // namespace
