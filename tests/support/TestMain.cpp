#include <gtest/gtest.h>

#include "InitState.h"
#include "flixel/system/FlxAssets.h"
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
    return RUN_ALL_TESTS();
}
