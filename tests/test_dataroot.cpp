#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "flixel/system/FlxAssets.h"

namespace fs = std::filesystem;

namespace {

// Where the game looks for its data, from where its executable sits: a build tree keeps the data
// beside the executable, an install keeps it in share/korvessa next to bin/.
class DataRoot : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(top_); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(top_, ec);
    }
    // Makes `folder`/manifest/default.json.
    void giveData(const fs::path& folder) {
        fs::create_directories(folder / "manifest");
        std::ofstream(folder / "manifest" / "default.json") << "{}";
    }
    std::string at(const fs::path& p) const { return p.string(); }

    fs::path top_ = fs::temp_directory_path() / ("korvessa-root-" + std::to_string(::getpid()));
};

TEST_F(DataRoot, ABuildTreeUsesTheFolderOfTheExecutable) {
    giveData(top_ / "build");
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "build")), at(top_ / "build"));
}

TEST_F(DataRoot, AnInstalledGameUsesShareKorvessa) {
    fs::create_directories(top_ / "bin");
    giveData(top_ / "share" / "korvessa");
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "bin")), at(top_ / "share" / "korvessa"));
}

TEST_F(DataRoot, DataBesideTheExecutableComesFirst) {
    giveData(top_ / "bin");
    giveData(top_ / "share" / "korvessa");
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "bin")), at(top_ / "bin"));
}

TEST_F(DataRoot, WithNoDataTheFolderToNameIsTheOneThatShouldHoldIt) {
    fs::create_directories(top_ / "bin");
    fs::create_directories(top_ / "tools");
    // An installed game names its data folder; any other copy names its own folder.
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "bin")), at(top_ / "share" / "korvessa"));
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "tools")), at(top_ / "tools"));
    // A share/korvessa without its manifest is no data folder.
    fs::create_directories(top_ / "share" / "korvessa" / "assets");
    EXPECT_EQ(flixel::FlxAssets::dataRootFor(at(top_ / "tools")), at(top_ / "tools"));
}

}  // namespace
