// The start-up check of the asset library: what counts as a usable image, sound and map, and that
// a broken install is reported with the file named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AssetPaths.h"
#include "StartupCheck.h"
#include "flixel/system/FlxAssets.h"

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

struct Mp3Case {
    const char* name;
    std::string data;
    bool ok;
};

class Mp3Test : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3Test, FrameSync) {
    EXPECT_EQ(StartupCheck::looksLikeMp3(GetParam().data), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Data, Mp3Test,
    ::testing::Values(Mp3Case{"two_frames", mp3Frame() + mp3Frame(), true},
                      Mp3Case{"one_frame", mp3Frame(), true},
                      Mp3Case{"after_id3_tag", id3Tag(300) + mp3Frame() + mp3Frame(), true},
                      // An 0xFF 0xFB inside the tag must not count: the body is skipped.
                      Mp3Case{"sync_only_inside_tag", id3Tag(900) + std::string(200, 'x'), false},
                      Mp3Case{"padding_before_first_frame",
                              std::string(37, '\0') + mp3Frame() + mp3Frame(), true},
                      Mp3Case{"text", std::string("just some words, no audio here at all"), false},
                      Mp3Case{"empty", std::string(), false},
                      Mp3Case{"bad_bitrate",
                              std::string("\xFF\xFB\xF0\x00", 4) + std::string(900, '\0'), false},
                      Mp3Case{"bad_sample_rate",
                              std::string("\xFF\xFB\x9C\x00", 4) + std::string(900, '\0'), false},
                      // A lone header followed by something that is not the next frame.
                      Mp3Case{"no_second_frame", mp3Frame() + std::string(500, 'z'), false}),
    [](const auto& info) { return std::string(info.param.name); });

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

INSTANTIATE_TEST_SUITE_P(
    Files, BadFixtureTest,
    ::testing::Values(
        FixtureCase{"not_a_map.tmx",
                    "not a Tiled map (the root element is <tileset>, expected <map>)"},
        FixtureCase{"broken.tmx", "line 4: not well-formed XML"},
        FixtureCase{"text.mp3", "not an MP3 file"}, FixtureCase{"fake.png", "cannot decode image"},
        FixtureCase{"missing.png", "file not found"}));

// A copy of the built asset library in a scratch folder, to break one file at a time.
class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("korvessa_startup_" +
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

TEST_F(InstallTest, MissingManifestIsNamed) {
    fs::remove(root_ / "manifest/default.json");
    EXPECT_NE(check().find("manifest/default.json"), std::string::npos) << check();
}

}  // namespace
