// The command line: every option, and the usage errors for bad ones.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

#include "game/run/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

// The defaults for frames and startLevel, -1 and 0, are values the options themselves refuse
// (--frames takes positive numbers, --level 1 to 3), so neither can be mistaken for something the
// player typed.
TEST(CommandLine, NoArgumentsRunWithDefaults) {
    const CommandLine cl = CommandLine::parse(Args{});
    EXPECT_EQ(cl.action, CommandLine::Action::Run);
    EXPECT_FALSE(cl.options.headless);
    EXPECT_EQ(cl.options.frames, -1);
    EXPECT_EQ(cl.options.seed, 1u);
    EXPECT_TRUE(cl.options.screenshots.empty());
    EXPECT_EQ(cl.game.startLevel, 0);
    EXPECT_TRUE(cl.game.mapFile.empty());
}

// Gives one command line with a different value for each option, so a value stored in the wrong
// field shows up. The seed is 2^64 - 1, the largest an unsigned 64-bit field holds; reading it
// through a signed type would break the test. --screenshot is given twice because it adds to a
// list, in the order typed, where the other options fill a single field.
TEST(CommandLine, EveryOptionLandsInItsField) {
    const CommandLine cl = CommandLine::parse(Args{"--headless",
                                                   "--frames",
                                                   "120",
                                                   "--seed",
                                                   "18446744073709551615",
                                                   "--input",
                                                   "in.txt",
                                                   "--record",
                                                   "rec.txt",
                                                   "--trace",
                                                   "t.jsonl",
                                                   "--screenshot",
                                                   "5:a.png",
                                                   "--screenshot",
                                                   "60:shots/b:c.png",
                                                   "--level",
                                                   "3",
                                                   "--map",
                                                   "my.tmx",
                                                   "--debug"});
    // Streams cl.error so that a failed parse says which option was refused, and stops there,
    // since the field checks below would only repeat the failure.
    ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
    EXPECT_TRUE(cl.options.headless);
    EXPECT_EQ(cl.options.frames, 120);
    EXPECT_EQ(cl.options.seed, 18446744073709551615ull);
    EXPECT_EQ(cl.options.inputScript, "in.txt");
    EXPECT_EQ(cl.options.recordFile, "rec.txt");
    EXPECT_EQ(cl.options.traceFile, "t.jsonl");
    // An ASSERT, because the next checks index elements 0 and 1 and must not run on a shorter
    // list.
    ASSERT_EQ(cl.options.screenshots.size(), 2u);
    // The parentheses around the pair are needed: the preprocessor does not respect braces or
    // angle brackets, so the commas inside would otherwise split it into extra macro arguments.
    EXPECT_EQ(cl.options.screenshots[0], (std::pair<long long, std::string>{5, "a.png"}));
    // Only the first colon separates: the rest belongs to the file name.
    EXPECT_EQ(cl.options.screenshots[1], (std::pair<long long, std::string>{60, "shots/b:c.png"}));
    EXPECT_EQ(cl.game.startLevel, 3);
    EXPECT_EQ(cl.game.mapFile, "my.tmx");
    EXPECT_TRUE(cl.options.debug);
    EXPECT_EQ(cl.exitCode(), 0);
}

// --bogus alone is an error with exit code 2, but here --help stands before it and the result is
// Help with exit code 0.
TEST(CommandLine, HelpWins) {
    const CommandLine cl = CommandLine::parse(Args{"--headless", "--help", "--bogus"});
    EXPECT_EQ(cl.action, CommandLine::Action::Help);
    EXPECT_EQ(cl.exitCode(), 0);
    EXPECT_NE(CommandLine::usage().find("--screenshot N:FILE.png"), std::string::npos);
}

// One bad command line and the whole message it must give, not just a part, so rewording a message
// in the parser means changing it here too.
struct BadArgs {
    Args args;
    const char* error;
};

// Lets GoogleTest print a failing case as its argument list; without it the struct would be dumped
// as raw bytes. It has to stay in the same namespace as BadArgs, because GoogleTest finds it
// through argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const BadArgs& c) {
    return os << ::testing::PrintToString(c.args);
}

class BadArgsTest : public ::testing::TestWithParam<BadArgs> {};

TEST_P(BadArgsTest, IsAUsageError) {
    const CommandLine cl = CommandLine::parse(GetParam().args);
    EXPECT_EQ(cl.action, CommandLine::Action::Error);
    EXPECT_EQ(cl.exitCode(), 2);
    // cl.error is a std::string, so this compares the text and not the pointer.
    EXPECT_EQ(cl.error, GetParam().error);
}

// A value that begins with "--" counts as the next option, so "--frames --headless" reports a
// missing value just as "--frames" alone does. A single dash does not: "-5" is read as the value
// and refused as a number. The limits are tried one step outside: 0 and 4 for levels 1 to 3, and
// 18446744073709551616 for the seed, one more than 64 bits hold. For --screenshot the checks go
// from left to right: the colon, the number before it, then the file name after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgsTest,
    ::testing::Values(
        BadArgs{{"--bogus"}, "unknown option '--bogus'"}, BadArgs{{"-x"}, "unknown option '-x'"},
        BadArgs{{"level1"}, "unexpected argument 'level1'"},
        BadArgs{{"--frames"}, "--frames needs a number of updates"},
        BadArgs{{"--frames", "--headless"}, "--frames needs a number of updates"},
        BadArgs{{"--frames", "0"}, "--frames: '0' is not a positive whole number"},
        BadArgs{{"--frames", "-5"}, "--frames: '-5' is not a positive whole number"},
        BadArgs{{"--frames", "12x"}, "--frames: '12x' is not a positive whole number"},
        BadArgs{{"--seed", "abc"},
                "--seed: 'abc' is not a whole number from 0 to 18446744073709551615"},
        BadArgs{{"--seed", "18446744073709551616"},
                "--seed: '18446744073709551616' is not a whole number from 0 to "
                "18446744073709551615"},
        BadArgs{{"--level", "0"}, "--level: '0' is not a level number (1 to 3)"},
        BadArgs{{"--level", "4"}, "--level: '4' is not a level number (1 to 3)"},
        BadArgs{{"--level", "two"}, "--level: 'two' is not a level number (1 to 3)"},
        BadArgs{{"--level"}, "--level needs a level number (1 to 3)"},
        BadArgs{{"--trace"}, "--trace needs a file name"},
        BadArgs{{"--input", ""}, "--input needs a file name"},
        BadArgs{{"--map", "--level", "1"}, "--map needs a file name"},
        BadArgs{{"--screenshot"}, "--screenshot needs N:FILE.png"},
        BadArgs{{"--screenshot", "shot.png"},
                "--screenshot: 'shot.png' is not N:FILE.png (no colon)"},
        BadArgs{{"--screenshot", "0:a.png"},
                "--screenshot: '0' is not a positive whole number of updates"},
        BadArgs{{"--screenshot", "x:a.png"},
                "--screenshot: 'x' is not a positive whole number of updates"},
        BadArgs{{"--screenshot", ":a.png"},
                "--screenshot: '' is not a positive whole number of updates"},
        BadArgs{{"--screenshot", "10:"}, "--screenshot: '10:' has no file name after the colon"}));

// Map files are the player's: one that begins like a game path is kept in the current folder
// ("./" in front, which the asset library never turns into its data folder); others stay as typed.
TEST(CommandLine, MapPathsStayThePlayers) {
    // Each pair is the path as typed and the path as kept. Only a leading "assets/" or "manifest/"
    // gets the "./": "maps/assets/mine.tmx" has the folder further in and stays. A path that
    // already starts with "./" gains no second one.
    const std::pair<std::string, std::string> cases[] = {
        {"assets/maps/mine.tmx", "./assets/maps/mine.tmx"},
        {"manifest/mine.tmx", "./manifest/mine.tmx"},
        {"./assets/maps/mine.tmx", "./assets/maps/mine.tmx"},
        {"/home/me/assets/mine.tmx", "/home/me/assets/mine.tmx"},
        {"maps/assets/mine.tmx", "maps/assets/mine.tmx"},
        {"mine.tmx", "mine.tmx"},
    };
    for (const auto& [given, kept] : cases) {
        EXPECT_EQ(CommandLine::parse(Args{"--map", given}).game.mapFile, kept) << given;
        EXPECT_EQ(CommandLine::parse(Args{"--check-map", given}).checkMap, kept) << given;
        // Outputs and scripts never go through the data folder: they stay exactly as typed.
        const CommandLine cl = CommandLine::parse(Args{"--input", given, "--trace", given});
        // For "assets/maps/mine.tmx" this is where the options differ: --map keeps
        // "./assets/maps/mine.tmx", while --input and --trace keep the text without the prefix.
        EXPECT_EQ(cl.options.inputScript, given);
        EXPECT_EQ(cl.options.traceFile, given);
    }
}

// A map's path as the only argument (a file manager's "Open with") plays it as --map does; with
// anything beside it, or not ending in .tmx, it is still an unexpected argument.
TEST(CommandLine, AMapPathAloneIsPlayed) {
    // The upper-case MINE.TMX shows that the ending is matched without regard to case.
    for (const std::string given : {"mine.tmx", "/home/me/Maps/MINE.TMX", "assets/maps/mine.tmx"}) {
        const CommandLine alone = CommandLine::parse(Args{given});
        const CommandLine asMap = CommandLine::parse(Args{"--map", given});
        EXPECT_EQ(alone.action, CommandLine::Action::Run) << given;
        // Compared with what --map gives, not with the text typed, because "assets/maps/mine.tmx"
        // must gain its "./" on this route as well.
        EXPECT_EQ(alone.game.mapFile, asMap.game.mapFile) << given;
        EXPECT_FALSE(alone.options.headless);
    }
    EXPECT_EQ(CommandLine::parse(Args{"mine.tmx", "--headless"}).error,
              "unexpected argument 'mine.tmx'");
    EXPECT_EQ(CommandLine::parse(Args{"mine.tsx"}).error, "unexpected argument 'mine.tsx'");
    // A bare ".tmx" has the ending but no name before it, so it does not count as a map.
    EXPECT_EQ(CommandLine::parse(Args{".tmx"}).error, "unexpected argument '.tmx'");
}

// Frame numbers far past 32 bits (where `long` is 32 bits: the browser build, i386) still read.
TEST(CommandLine, FrameCountsUpToATrillion) {
    // 3000000000 is past the signed 32-bit limit of 2147483647, and 1000000000000 is past the
    // unsigned one too, so a narrower type on the way would cut either of them.
    const CommandLine cl = CommandLine::parse(
        Args{"--frames", "1000000000000", "--screenshot", "3000000000:late.png"});
    ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
    EXPECT_EQ(cl.options.frames, 1'000'000'000'000LL);
    ASSERT_EQ(cl.options.screenshots.size(), 1u);
    EXPECT_EQ(cl.options.screenshots[0].first, 3'000'000'000LL);
    // The limit is inclusive: a trillion was accepted above, and one more is an error.
    EXPECT_EQ(CommandLine::parse(Args{"--frames", "1000000000001"}).action,
              CommandLine::Action::Error);
}

// A web page's address carries the options that mean something there.
TEST(CommandLine, PageAddressQuery) {
    // args is the exact list expected, in the order of the query. The translation only picks and
    // decodes, and leaves judging values to parse(): "%32" becomes "2" and "+" a space, while the
    // malformed "%zz" passes through as it is. The value given to trace only switches it on or
    // off; a path in it is dropped for the fixed /dev/stdout.
    struct Case {
        const char* query;
        Args args;
    } cases[] = {
        {"", {}},
        {"?", {}},
        {"level=2", {"--level", "2"}},
        {"?level=2", {"--level", "2"}},
        {"debug", {"--debug"}},
        {"debug=1", {"--debug"}},
        {"debug=0", {}},
        {"debug=false", {}},
        {"level=3&debug", {"--level", "3", "--debug"}},
        {"utm_source=portal&level=1&lang=de", {"--level", "1"}},  // a portal's own parameters
        {"level=%32", {"--level", "2"}},
        {"level", {"--level", ""}},
        {"level=--headless", {"--level", "--headless"}},
        {"headless&frames=5&input=x.txt", {}},  // nothing else reaches the game from a page
        {"trace", {"--trace", "/dev/stdout"}},  // the page's console
        {"trace=0", {}},
        {"trace=/etc/passwd&level=2", {"--trace", "/dev/stdout", "--level", "2"}},
        {"&&level=1&", {"--level", "1"}},
        {"level=1+2", {"--level", "1 2"}},
        {"level=%zz", {"--level", "%zz"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine::argsFromQuery(c.query), c.args) << "'" << c.query << "'";
    }
}

// Runs both steps together, argsFromQuery() and then parse(), so that a bad value in an address
// gives the same message as on the command line.
TEST(CommandLine, PageAddressOptionsReadAsTheCommandLine) {
    const CommandLine two = CommandLine::parse(CommandLine::argsFromQuery("level=2&debug"));
    ASSERT_EQ(two.action, CommandLine::Action::Run) << two.error;
    EXPECT_EQ(two.game.startLevel, 2);
    EXPECT_TRUE(two.options.debug);
    EXPECT_FALSE(two.options.headless);

    // "level=--headless" becomes the two arguments "--level" and "--headless". parse() takes the
    // second for an option, finds --level without its value and stops with an error, so the page
    // cannot switch on headless this way. A bare "level" becomes "--level" with an empty value,
    // which counts as given but is not a level number.
    struct Bad {
        const char* query;
        const char* error;
    } bad[] = {
        {"level=7", "--level: '7' is not a level number (1 to 3)"},
        {"level", "--level: '' is not a level number (1 to 3)"},
        {"level=--headless", "--level needs a level number (1 to 3)"},
    };
    for (const Bad& b : bad) {
        const CommandLine cl = CommandLine::parse(CommandLine::argsFromQuery(b.query));
        EXPECT_EQ(cl.action, CommandLine::Action::Error) << b.query;
        EXPECT_EQ(cl.error, b.error) << b.query;
    }
}

}  // namespace
