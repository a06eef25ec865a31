#include "support/EntityFixture.h"

#include <algorithm>

#include "flixel/FlxG.h"

void EntityFixture::SetUp() {
    restart(1);
}

void EntityFixture::TearDown() {
    state = nullptr;
    harness.reset();
    gameRun.reset();
}

void EntityFixture::restart(uint64_t seed) {
    state = nullptr;
    harness.reset();
    gameRun.reset();
    // A fresh game run (Controls as a new program has them) under a bare framework game: the
    // tests drive the entities and set the input layer's fields themselves.
    gameRun.emplace();
    harness = std::make_unique<Harness>([] { return std::make_unique<EntityTestState>(); }, seed);
    harness->step();  // brings the first state in
    state = harness->state<EntityTestState>();
    ASSERT_NE(state, nullptr);
    flixel::FlxG::worldBounds = flixel::FlxRect(0, 0, 640, 480);
}

std::vector<flixel::FlxSoundEvent> EntityFixture::stepCollectingSounds(int n) {
    std::vector<flixel::FlxSoundEvent> all;
    for (int i = 0; i < n; ++i) {
        harness->step();
        const auto& now = flixel::FlxG::sound.startedThisFrame;
        all.insert(all.end(), now.begin(), now.end());
    }
    return all;
}

int EntityFixture::count(const std::vector<flixel::FlxSoundEvent>& events,
                         const std::string& path) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(),
                      [&](const flixel::FlxSoundEvent& e) { return e.path == path; }));
}
