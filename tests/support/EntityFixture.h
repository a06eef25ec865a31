#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/sound/FlxSound.h"
#include "game/run/GameRun.h"
#include "support/EntityTestState.h"
#include "support/Harness.h"

// A headless game whose current state is an empty EntityTestState, ready for entities to be made
// with FlxG::make and added to it. The world is 640 x 480 at the origin unless a test changes it.
class EntityFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the game with another seed for FlxG::random (the current state is replaced).
    void restart(uint64_t seed);

    // Runs n updates and returns every sound started during them, in order.
    std::vector<flixel::FlxSoundEvent> stepCollectingSounds(int n = 1);
    // How many of the events are for `path`.
    static int count(const std::vector<flixel::FlxSoundEvent>& events, const std::string& path);

    std::optional<GameRun::Scope> gameRun;
    std::unique_ptr<Harness> harness;
    EntityTestState* state = nullptr;
};
