/*
 * Reads asset manifests from fixture folders and checks the resulting list, or the exact one-line
 * error when a manifest is malformed. The asset library's root and its registered list are shared
 * by the whole process, so a test first points the root at a folder, then registers, then looks at
 * the list, and the fixture class puts the root back afterwards. The last tests cover how paths
 * resolve against that root and what reading a file reports on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "flixel/system/FlxAssets.h"

namespace FlxAssets = flixel::FlxAssets;

namespace {

const std::string kFixtures = std::string(KORVESSA_FIXTURES) + "/manifest";

// Points the asset library at a fixture folder for one test, then back at the build.
class AssetRoot : public ::testing::Test {
  protected:
    // Runs even when an assertion has ended the test early, so a failure cannot leave later tests
    // looking in a fixture folder.
    void TearDown() override { FlxAssets::setRoot(KORVESSA_BUILD_DIR); }
    // Moves the root only. The list keeps its old entries until registerManifest succeeds, which
    // the bad manifest test relies on.
    void useFixture(const std::string& name) { FlxAssets::setRoot(kFixtures + "/" + name); }
};

// The size is asserted before the entries are indexed, and the entries must come in the order the
// file gives them.
TEST_F(AssetRoot, ReadsEveryEntry) {
    useFixture("good");
    std::string error;
    ASSERT_TRUE(FlxAssets::registerManifest(&error)) << error;
    const auto& list = FlxAssets::manifest();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, "assets/images/arrow.png");
    EXPECT_EQ(list[0].kind, "image");
    EXPECT_EQ(list[0].size, 342);
    EXPECT_EQ(list[1].path, "assets/sounds/shoot.mp3");
    EXPECT_EQ(list[1].kind, "sound");
    EXPECT_EQ(list[1].size, 5120);
}

// Having no assets is a success, not an error, and must also replace whatever list was registered
// before.
TEST_F(AssetRoot, AnEmptyListIsValid) {
    useFixture("empty_list");
    std::string error;
    ASSERT_TRUE(FlxAssets::registerManifest(&error)) << error;
    EXPECT_TRUE(FlxAssets::manifest().empty());
}

// A fixture folder and the reason expected from it; the test puts the file's full path in front.
struct BadManifest {
    const char* fixture;
    const char* reason;  // what the one line must say after the file name
};

// AssetRoot already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class BadManifestTest : public AssetRoot, public ::testing::WithParamInterface<BadManifest> {};

// Registers the good manifest first, so that two known entries are in place when the bad one is
// refused. The error is compared whole, for example the path, then ": ", then "file not found" for
// no_manifest.
TEST_P(BadManifestTest, NamesTheFileAndTheProblem) {
    const BadManifest c = GetParam();
    useFixture("good");
    std::string error;
    ASSERT_TRUE(FlxAssets::registerManifest(&error));
    useFixture(c.fixture);
    EXPECT_FALSE(FlxAssets::registerManifest(&error));
    const std::string file = kFixtures + "/" + c.fixture + "/manifest/default.json";
    EXPECT_EQ(error, file + ": " + c.reason);
    // A failed registration leaves the previous list alone.
    EXPECT_EQ(FlxAssets::manifest().size(), 2u);
}

// The fixture name doubles as the test's name, so folders added here need unique names of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadManifestTest,
    ::testing::Values(BadManifest{"no_manifest", "file not found"},
                      BadManifest{"truncated", "line 6: unexpected end of file, expected '{'"},
                      BadManifest{"size_is_text", "line 5: expected a size (a whole number)"},
                      BadManifest{"unknown_key", "line 4: unexpected key \"libraries\""},
                      BadManifest{"no_assets", "line 4: missing \"assets\""},
                      BadManifest{"path_missing", "line 5: asset without \"path\""},
                      BadManifest{"bad_escape", "line 5: unsupported escape '\\u'"},
                      BadManifest{"trailing_text", "line 2: unexpected text after the manifest"},
                      BadManifest{"not_json", "line 1: expected '{'"}),
    [](const auto& p) { return std::string(p.param.fixture); });

// Sets no root of its own: it reads the build's manifest through the root that TearDown restores
// after the fixture tests.
TEST_F(AssetRoot, TheBuildsManifestListsTheShippedAssets) {
    std::string error;
    ASSERT_TRUE(FlxAssets::registerManifest(&error)) << error;
    for (const auto& entry : FlxAssets::manifest()) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(entry.path.rfind("assets/", 0), 0u) << entry.path;
        EXPECT_TRUE(FlxAssets::exists(entry.path)) << entry.path;
    }
}

// Only text is worked on here, so the folder need not exist. Paths beginning with assets/ or
// manifest/ are joined to the root.
TEST_F(AssetRoot, LibraryPathsResolveAgainstTheRoot) {
    FlxAssets::setRoot("/opt/game");
    EXPECT_EQ(FlxAssets::root(), "/opt/game");
    EXPECT_EQ(FlxAssets::resolve("assets/images/arrow.png"), "/opt/game/assets/images/arrow.png");
    EXPECT_EQ(FlxAssets::resolve("manifest/default.json"), "/opt/game/manifest/default.json");
    // The player's own files are taken as given.
    EXPECT_EQ(FlxAssets::resolve("/home/me/castle.tmx"), "/home/me/castle.tmx");
    // A relative path outside those two folders gets no root either, so it stays relative to the
    // working directory.
    EXPECT_EQ(FlxAssets::resolve("maps/castle.tmx"), "maps/castle.tmx");
}

// The same error string is passed to each call, and each failure has to replace the text left by
// the one before.
TEST_F(AssetRoot, ReadFileReportsWhy) {
    useFixture("good");
    std::string error;
    const auto text = FlxAssets::readFile("manifest/default.json", &error);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_EQ(text->front(), '{');
    EXPECT_FALSE(FlxAssets::readFile("assets/none.png", &error).has_value());
    EXPECT_EQ(error, "file not found");
    // A directory can be present and still not be readable as a file, so it gets its own reason
    // here, and exists() must answer false for it below.
    EXPECT_FALSE(FlxAssets::readFile(kFixtures + "/good/manifest", &error).has_value());
    EXPECT_EQ(error, "is a directory");
    EXPECT_FALSE(FlxAssets::exists(kFixtures + "/good/manifest"));
    EXPECT_TRUE(FlxAssets::exists("manifest/default.json"));
}

}  // namespace
