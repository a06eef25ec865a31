/*
 * Checks the map checker's findings word for word, using a clean map and variations of it. Some
 * variations are fixture files of their own; others are made by loading clean.tmx as text,
 * replacing one piece and parsing the result in memory. Both ways end in MapChecker::check, which
 * returns one line per finding and an empty list for a clean map. The last tests go through
 * MapChecker::run, which adds the file name, picks the output stream and gives the exit status,
 * and through the command-line option.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flixel/tiled/TiledMap.h"
#include "game/level/MapChecker.h"
#include "game/run/CommandLine.h"

namespace {

// Ends in a slash, so file names are appended to it directly.
const std::string kDir = std::string(KORVESSA_FIXTURES) + "/checker/";

// Binary mode keeps the line ends as they are in the file, which matters because some edits search
// for text spanning several rows. A file that cannot be opened gives an empty string, and the
// search in the calling test then fails.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A map that cannot be read throws from the constructor, so it fails the test instead of looking
// like a map without findings.
std::vector<std::string> checkFile(const std::string& path) {
    const flixel::TiledMap map(path);
    return MapChecker::check(map);
}

// The lines are the whole expected report in order; an empty list means the map is clean.
struct BrokenMap {
    const char* file;
    std::vector<std::string> lines;
};

class BrokenMapTest : public ::testing::TestWithParam<BrokenMap> {};

// Compares the complete list, so an extra, missing or reordered finding fails as surely as a wrong
// word.
TEST_P(BrokenMapTest, SaysWhatIsWrongOneLineEach) {
    const BrokenMap& c = GetParam();
    EXPECT_EQ(checkFile(kDir + c.file), c.lines);
}

// Each fixture is the clean map with one thing changed (the comment at its top says what).
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenMapTest,
    ::testing::Values(
        BrokenMap{"clean.tmx", {}},
        BrokenMap{"no_player.tmx",
                  {"no \"player\" object; there is no archer to play and no horse to return to"}},
        BrokenMap{"no_crown.tmx", {"no \"crown\" object; the level cannot be won"}},
        BrokenMap{"two_players.tmx",
                  {"2 \"player\" objects (ids 1, 5); there is only one in play, placed by the "
                   "last"}},
        BrokenMap{"layer_sizes.tmx",
                  {"layer \"mid\" is 6 x 6 tiles but \"back\" is 8 x 6; the layers the game uses "
                   "must all be the same size"}},
        BrokenMap{"tile_size.tmx",
                  {"tile size is 32 x 32 pixels; the game always uses 16 x 16 tiles"}},
        BrokenMap{"first_gid.tmx",
                  {"layer \"collide\" uses tile 1, which no tileset holds; it shows nothing and "
                   "still blocks"}},
        BrokenMap{"unknown_types.tmx",
                  {"object 4 at (80, 16) has type \"Enemy\", which the game ignores (types are "
                   "case-sensitive: did you mean \"enemy\"?)",
                   "object 5 at (96, 64) has type \"spikes\", which the game ignores"}},
        BrokenMap{"bridge_no_crank.tmx",
                  {"a \"drawBridge\" but no \"crank\"; nothing can ever lower the bridge"}},
        BrokenMap{"guard_in_wall.tmx",
                  {"object 2 (\"enemy\") at (100, 70): the guard starts inside solid tiles of "
                   "\"collide\" (its 14 x 30 body stands 40 pixels above the object, at (100, "
                   "30))"}},
        BrokenMap{"player_in_wall.tmx",
                  {"object 1 (\"player\") at (100, 40): the archer starts inside solid tiles of "
                   "\"collide\" (his 14 x 30 body has its top-left corner at the object's)"}},
        BrokenMap{"outside.tmx",
                  {"object 3 (\"crown\") at (200, 64) lies outside the map, which is 128 x 96 "
                   "pixels"}},
        BrokenMap{"tile_range.tmx",
                  {"layer \"collide\" uses tile 3 but tileset \"tiles\" ends at 2; tiles past it "
                   "show nothing and still blocks"}},
        BrokenMap{"layer_case.tmx",
                  {"tile layer \"Collide\" is ignored: layer names are case-sensitive (did you "
                   "mean \"collide\"?)",
                   "no \"collide\" tile layer; nothing is solid, so everyone falls out of the "
                   "world"}}),
    [](const auto& p) {
        // Test names cannot hold a dot, so the extension is cut off: "no_player.tmx" becomes
        // "no_player".
        std::string name = p.param.file;
        return name.substr(0, name.find('.'));
    });

// The clean map with one object moved: where a figure stops touching the floor and is inside it.
struct StartCase {
    const char* from;  // the object's attributes in clean.tmx
    const char* to;
    // Whether the checker must report the figure as starting inside solid tiles.
    bool inside;
};

class StartPositionTest : public ::testing::TestWithParam<StartCase> {};

// Looks only for the message about solid tiles and lets other findings pass, since a moved object
// may earn a different line that has nothing to do with overlap.
TEST_P(StartPositionTest, OnlyOverlapCountsAsInside) {
    const StartCase& c = GetParam();
    std::string xml = readText(kDir + "clean.tmx");
    const size_t at = xml.find(c.from);
    // Without this stop, replace would be called with npos and throw; the message shows which text
    // is no longer in clean.tmx.
    ASSERT_NE(at, std::string::npos) << c.from;
    // Only the first occurrence is replaced, and the new text may differ in length from the old.
    xml.replace(at, std::string(c.from).size(), c.to);
    const flixel::TiledMap map = flixel::TiledMap::fromString(xml, "moved.tmx");
    const std::vector<std::string> lines = MapChecker::check(map);
    bool reported = false;
    for (const std::string& line : lines) {
        reported = reported || line.find("starts inside solid tiles") != std::string::npos;
    }
    // On failure, prints the position tried and every line the checker gave, since a bare true or
    // false would not show what it found.
    EXPECT_EQ(reported, c.inside) << c.to << "\n" << ::testing::PrintToString(lines);
}

// The cases come in pairs one pixel apart, the last touching position and the first overlapping
// one. For the guard at y = 90 the body starts at 90 - 40 = 50 and ends at 50 + 30 = 80, just on
// the floor; at y = 91 it ends at 81, one pixel inside. Sideways, 82 + 14 = 96 touches the wall
// and 83 + 14 = 97 enters it. A case whose two texts are equal leaves the clean map as it is.
INSTANTIATE_TEST_SUITE_P(
    Edges, StartPositionTest,
    ::testing::Values(
        // The floor's top is at y = 80; the archer is 30 tall from the object's corner.
        StartCase{"type=\"player\" x=\"16\" y=\"50\"", "type=\"player\" x=\"16\" y=\"50\"", false},
        StartCase{"type=\"player\" x=\"16\" y=\"50\"", "type=\"player\" x=\"16\" y=\"51\"", true},
        // The wall starts at x = 96: the archer's 14 pixels end at x = 96 when he is at 82.
        StartCase{"type=\"player\" x=\"16\" y=\"50\"", "type=\"player\" x=\"82\" y=\"20\"", false},
        StartCase{"type=\"player\" x=\"16\" y=\"50\"", "type=\"player\" x=\"83\" y=\"20\"", true},
        // The guard's body ends 10 pixels above its object (40 up, 30 tall).
        StartCase{"type=\"enemy\" x=\"64\" y=\"90\"", "type=\"enemy\" x=\"64\" y=\"90\"", false},
        StartCase{"type=\"enemy\" x=\"64\" y=\"90\"", "type=\"enemy\" x=\"64\" y=\"91\"", true},
        // Standing on the floor beside the wall (which starts at x = 96).
        StartCase{"type=\"enemy\" x=\"64\" y=\"90\"", "type=\"enemy\" x=\"82\" y=\"90\"", false},
        StartCase{"type=\"enemy\" x=\"64\" y=\"90\"", "type=\"enemy\" x=\"83\" y=\"90\"", true}));

// The clean map with one thing edited: what level makers get wrong, one line each.
struct MistakeCase {
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    const char* from;  // text in clean.tmx
    const char* to;
    // The full report expected after the edit; empty when the edit is allowed.
    std::vector<std::string> lines;
};

class MistakeTest : public ::testing::TestWithParam<MistakeCase> {};

// Unlike the start position test, this one compares the whole report, so an edit must cause the
// listed findings and no side effects.
TEST_P(MistakeTest, IsToldInOneLine) {
    const MistakeCase& c = GetParam();
    std::string xml = readText(kDir + "clean.tmx");
    const size_t at = xml.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    xml.replace(at, std::string(c.from).size(), c.to);
    // Read as from the fixtures' folder, so that a template beside it is found.
    const flixel::TiledMap map = flixel::TiledMap::fromString(xml, "edited.tmx", kDir);
    EXPECT_EQ(MapChecker::check(map), c.lines);
}

// Has to match clean.tmx character for character, because it is searched for as text. The objects
// that replace it keep id 4, which is why the expected lines speak of "object 4".
constexpr const char* kTorch =
    "<object id=\"4\" type=\"torch\" x=\"80\" y=\"16\" width=\"16\" height=\"16\"/>";
// Shared text: swapping the torch for a bridge leaves the map without a crank, so this line
// follows the finding about the bridge itself.
constexpr const char* kNoCrank =
    "a \"drawBridge\" but no \"crank\"; nothing can ever lower the bridge";
// The marks in braces are filled in by ladderTop: {Y} is the ladder's top and {Y4} is four pixels
// below it.
const std::string kLadderTop =
    ": its top is not at a floor (no floor's top from y = {Y} to {Y4} beside it); the archer "
    "cannot step off at the top; start it at the floor's top or a few pixels above";

// Builds the finding for a ladder at x = 80 whose top misses the floor beside it, at y = 32. For y
// = 27 the text says "from y = 27 to 31", one pixel short of 32; for y = 33 it says 33 to 37,
// already past it. Tops at 28 and 32 have the floor within their range and give no line.
std::string ladderTop(int y) {
    std::string line = "object 4 (\"ladder\") at (80, " + std::to_string(y) + ")" + kLadderTop;
    // Searching for "{Y}" with its closing brace cannot hit "{Y4}", so the two replacements do not
    // disturb each other. The counts 3 and 4 are the lengths of the marks.
    line.replace(line.find("{Y}"), 3, std::to_string(y));
    line.replace(line.find("{Y4}"), 4, std::to_string(y + 4));
    return line;
}

// The ladder edits around the block change top and height together, so each still ends at y = 80,
// as in 27 + 53 and 33 + 47, and only the top is under test. The guard drawn at y = 50 with height
// 30 also ends at 80, yet his body starts at 50 - 40 = 10. In the edge edits, clearing two rows
// opens 32 pixels, enough for the archer's 30; one row opens only 16, so nothing is reported.
INSTANTIATE_TEST_SUITE_P(
    Edits, MistakeTest,
    ::testing::Values(
        MistakeCase{"ladder_no_size",
                    kTorch,
                    "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"16\"/>",
                    {"object 4 (\"ladder\") at (80, 16) has no size (0 x 0 pixels); there is "
                     "nothing to climb"}},
        MistakeCase{"bridge_no_size",
                    kTorch,
                    "<object id=\"4\" type=\"drawBridge\" x=\"80\" y=\"16\" width=\"16\"/>",
                    {"object 4 (\"drawBridge\") at (80, 16) has no size (16 x 0 pixels); the "
                     "bridge has nothing to fall with",
                     kNoCrank}},
        MistakeCase{"template_ladder_no_size",
                    kTorch,
                    "<object id=\"4\" template=\"ladder_no_size.tx\" x=\"80\" y=\"16\"/>",
                    {"object 4 (\"ladder\") at (80, 16) (from template \"ladder_no_size.tx\") has "
                     "no size (0 x 0 pixels); there is nothing to climb"}},
        // The block at columns 6 and 7 has its top at y = 32; the ladder stands beside it.
        MistakeCase{
            "ladder_flush",
            kTorch,
            "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"32\" width=\"16\" height=\"48\"/>",
            {}},
        MistakeCase{
            "ladder_lip",
            kTorch,
            "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"28\" width=\"16\" height=\"52\"/>",
            {}},
        MistakeCase{
            "ladder_too_high",
            kTorch,
            "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"27\" width=\"16\" height=\"53\"/>",
            {ladderTop(27)}},
        MistakeCase{
            "ladder_too_low",
            kTorch,
            "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"33\" width=\"16\" height=\"47\"/>",
            {ladderTop(33)}},
        // Drawn wider or taller than an int counts cells: the same checks, nothing undefined.
        MistakeCase{
            "ladder_vast",
            kTorch,
            "<object id=\"4\" type=\"ladder\" x=\"80\" y=\"32\" width=\"1e300\" height=\"48\"/>",
            {"object 4 (\"ladder\") at (80, 32) lies outside the map, which is 128 x 96 pixels"}},
        MistakeCase{
            "guard_vast",
            kTorch,
            "<object id=\"4\" type=\"enemy\" x=\"16\" y=\"50\" width=\"14\" height=\"1e300\"/>",
            {}},
        MistakeCase{
            "guard_drawn_standing",
            kTorch,
            "<object id=\"4\" type=\"enemy\" x=\"16\" y=\"50\" width=\"14\" height=\"30\"/>",
            {"object 4 (\"enemy\") at (16, 50): drawn where the guard stands, but he "
             "appears 40 pixels above his object, at (16, 10), and drops; draw its top 10 "
             "pixels below the floor's top"}},
        // clean.tmx has walls at both edges (columns 0 and 7) and a block at columns 6 and 7.
        MistakeCase{"left_edge_open",
                    "1,0,0,0,0,0,1,1,\n1,0,0,0,0,0,0,1,\n1,1,1,1,1,1,1,1",
                    "0,0,0,0,0,0,1,1,\n0,0,0,0,0,0,0,1,\n1,1,1,1,1,1,1,1",
                    {"the world's left edge has no wall over the floor at y = 80 (column 0 of "
                     "\"collide\"); the archer can walk out of the world there"}},
        MistakeCase{"right_edge_open",
                    "1,0,0,0,0,0,0,1,\n1,0,0,0,0,0,0,1,\n1,0,0,0,0,0,1,1,",
                    "1,0,0,0,0,0,0,0,\n1,0,0,0,0,0,0,0,\n1,0,0,0,0,0,1,1,",
                    {"the world's right edge has no wall over the floor at y = 32 (column 7 of "
                     "\"collide\"); the archer can walk out of the world there"}},
        // A wall with a gap too low for the archer (one cell) keeps him in.
        MistakeCase{"left_edge_low_gap",
                    "1,0,0,0,0,0,0,1,\n1,1,1,1,1,1,1,1",
                    "0,0,0,0,0,0,0,1,\n1,1,1,1,1,1,1,1",
                    {}},
        MistakeCase{"collide_hidden",
                    "name=\"collide\" width=\"8\" height=\"6\"",
                    "name=\"collide\" width=\"8\" height=\"6\" visible=\"0\"",
                    {"tile layer \"collide\" is hidden: it is not drawn, but it still blocks"}},
        MistakeCase{"tint_and_parallax",
                    "name=\"mid\" width=\"8\" height=\"6\"",
                    "name=\"mid\" width=\"8\" height=\"6\" tintcolor=\"#ff0000\" parallaxx=\"0.5\"",
                    {"layer \"mid\" has a tint colour; the game draws it untinted",
                     "layer \"mid\" has a parallax factor; the game scrolls it with the map"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Runs the game's own maps through the same checks as the fixtures, so a new rule that one of them
// breaks shows up here.
TEST(MapChecker, ShippedLevelsAreClean) {
    for (int level = 1; level <= 3; ++level) {
        const std::string n = std::to_string(level);
        // Level 2, for example, gives assets/maps/level2/level2_map.tmx.
        const std::string path = "assets/maps/level" + n + "/level" + n + "_map.tmx";
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the findings.
        EXPECT_EQ(checkFile(path), std::vector<std::string>{}) << path;
    }
}

// A clean map still prints one line, so success is visible as well as being exit status 0.
TEST(MapChecker, RunPrintsOkAndExitsZeroForACleanMap) {
    std::ostringstream out, err;
    const std::string file = kDir + "clean.tmx";
    EXPECT_EQ(MapChecker::run(file, out, err), 0);
    EXPECT_EQ(out.str(), file + ": ok\n");
    EXPECT_EQ(err.str(), "");
}

// Findings go to the normal output even though the status is 1; the error stream stays empty
// because the map itself could be read.
TEST(MapChecker, RunPrefixesEveryLineWithTheFileAndExitsOne) {
    std::ostringstream out, err;
    const std::string file = kDir + "layer_case.tmx";
    EXPECT_EQ(MapChecker::run(file, out, err), 1);
    const std::string text = out.str();
    // This fixture has two findings, and each must end its own line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // The first finding must open the output, and the next check looks for the second right after
    // a line break, so both carry the file name. Their full wording is covered by the
    // layer_case.tmx fixture.
    EXPECT_EQ(text.rfind(file + ": tile layer \"Collide\"", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + file + ": no \"collide\" tile layer"), std::string::npos) << text;
    EXPECT_EQ(err.str(), "");
}

// Takes the reader's message by opening the file directly, then expects run to pass on the same
// words behind its own prefix. One file exists but cannot be read, the other is not there at all.
TEST(MapChecker, AMapTheReaderCannotReadGivesTheReadersMessage) {
    for (const std::string& file : {kDir + "broken.tmx", kDir + "no_such_map.tmx"}) {
        std::string readerSays;
        // Only AssetError is caught; any other exception ends the test as a failure.
        try {
            flixel::TiledMap map(file);
        } catch (const flixel::AssetError& e) {
            readerSays = e.what();
        }
        // Proves that the reader did refuse the file; otherwise there would be no message to
        // compare with.
        ASSERT_FALSE(readerSays.empty()) << file;
        std::ostringstream out, err;
        EXPECT_EQ(MapChecker::run(file, out, err), 1);
        // An unreadable map produces no findings, so the normal output stays empty and the reason
        // goes to the error stream.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "korvessa: error: " + readerSays + "\n");
    }
}

TEST(MapChecker, NeedsItsTileSheetBesideTheMap) {
    // Copied to another folder without its tiles.png, the clean map is refused as play refuses
    // it, naming the sheet it looked for.
    const std::string dir = ::testing::TempDir() + "checker_sheet";
    // This call and the overwrite option below let the test run again over a folder and copy left
    // by an earlier run; without the option, copy_file would throw on the existing file.
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kDir + "clean.tmx", dir + "/clean.tmx",
                               std::filesystem::copy_options::overwrite_existing);
    std::ostringstream out, err;
    // A missing sheet is handled like an unreadable map: status 1, nothing on the normal output,
    // and an error instead of a finding.
    EXPECT_EQ(MapChecker::run(dir + "/clean.tmx", out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "korvessa: error: " + dir +
                             "/clean.tmx: its tile sheet \"tiles.png\" not found (looked for " +
                             dir + "/tiles.png)\n");
}

// The option takes the next argument as the map's path. With no argument after it, parsing must
// end in an error that says what is needed, not in a check of an empty name.
TEST(MapChecker, CommandLineOption) {
    CommandLine cl = CommandLine::parse({"--check-map", "mine.tmx"});
    EXPECT_EQ(cl.action, CommandLine::Action::CheckMap);
    EXPECT_EQ(cl.checkMap, "mine.tmx");
    cl = CommandLine::parse({"--check-map"});
    EXPECT_EQ(cl.action, CommandLine::Action::Error);
    EXPECT_EQ(cl.error, "--check-map needs a map file (FILE.tmx)");
    // Ties the help text to the parser, so the option cannot work without being listed.
    EXPECT_NE(CommandLine::usage().find("--check-map FILE.tmx"), std::string::npos);
}

}  // namespace
