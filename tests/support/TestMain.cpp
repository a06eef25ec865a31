#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "flixel/system/FlxAssets.h"
#include "game/run/InitState.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"

// Every test binary reads its data from the build folder, where the build copies assets/ and
// writes the manifest, whatever folder ctest starts it in.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::setAppInfo(InitState::appInfo());
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    // Many tests provoke warnings on purpose; errors still show.
    platform::setWarningsEnabled(false);
    // Windowed tests keep their settings in a folder of their own, never the player's.
    std::string config =
        (std::filesystem::temp_directory_path() / "korvessa-tests-XXXXXX").string();
    const bool ownConfig = mkdtemp(config.data()) != nullptr;
    if (ownConfig) {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    const int result = RUN_ALL_TESTS();
    if (ownConfig) {
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
    return result;
}
