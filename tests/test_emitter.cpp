/*
 * Drives the particle emitter through whole simulated frames and checks launch timing, reuse of
 * dead particles, launch position and spin, seeding, bursts and fading. A Harness has to exist
 * before makeEmitter is called, because the helper adds the emitter to FlxG::state. Each launch
 * calls onEmit on a pooled RecordingParticle, which appends to a log owned by the test. Assertions
 * then compare that log and the emitter's counters with the steps taken, 60 to the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/particles/FlxEmitter.h"
#include "flixel/particles/FlxParticle.h"
#include "support/Harness.h"

using flixel::FlxG;
using flixel::FlxParticle;

namespace {

struct Launch {
    const FlxParticle* particle;
    double centreX, centreY, spin;
};

// Writes down where and how each launch happened.
class RecordingParticle : public FlxParticle {
  public:
    explicit RecordingParticle(std::vector<Launch>* log) : log_(log) {}
    void onEmit() override {
        // Logs the centre, not the corner: an 8 by 2 particle centred on x 100 has its corner at
        // 96, and only the centre can be compared directly with the emitter's box.
        log_->push_back({this, x + width / 2, y + height / 2, angularVelocity});
    }

  private:
    // Borrowed from the test, so the vector must outlive every step that can launch.
    std::vector<Launch>* log_;
};

using Emitter = flixel::FlxTypedEmitter<FlxParticle>;

// An emitter like the title menu's: a pool of waiting particles, a spin range, a launch box.
Emitter* makeEmitter(int pool, std::vector<Launch>* log, double x = 0, double y = 0, double w = 640,
                     double h = 480) {
    auto* e = FlxG::make<Emitter>(x, y);
    e->width = w;
    e->height = h;
    e->angularVelocity.set(50, 400);
    for (int i = 0; i < pool; ++i) {
        auto* p = FlxG::make<RecordingParticle>(log);
        p->makeGraphic(8, 2, 0xFFFFFFFF);
        // A pooled particle waits as non-existent, which is what marks it as free to launch.
        p->exists = false;
        e->add(p);
    }
    FlxG::state->add(e);
    return e;
}

}  // namespace

TEST(Emitter, AFrequencyOfATenthLaunchesTenParticlesASecondWithoutEnd) {
    Harness h;
    std::vector<Launch> log;
    Emitter* e = makeEmitter(100, &log);
    e->start(false, 0.1);
    // Five steps are 5/60 s, just short of 0.1 s; the sixth reaches it and brings the first
    // launch.
    h.step(5);
    EXPECT_EQ(e->launched(), 0);
    h.step();
    EXPECT_EQ(e->launched(), 1);
    h.step(54);
    EXPECT_EQ(e->launched(), 10);
    EXPECT_EQ(e->countLiving(), 10);
    h.step(300);
    EXPECT_EQ(e->launched(), 60);
    // Three-second lives: the last thirty launched are still in the air.
    EXPECT_EQ(e->countLiving(), 30);
    EXPECT_TRUE(e->emitting);
}

TEST(Emitter, ParticlesThatHaveDiedAreLaunchedAgain) {
    Harness h;
    std::vector<Launch> log;
    Emitter* e = makeEmitter(5, &log);
    e->lifespan.set(0.3);
    e->start(false, 0.1);
    // Two seconds at one launch per 0.1 s give 20. Lives of 0.3 s keep at most three in the air,
    // so five particles are enough.
    h.step(120);
    EXPECT_EQ(e->launched(), 20);
    EXPECT_EQ(e->length(), 5);
    std::set<const FlxParticle*> used;
    for (const Launch& l : log) {
        used.insert(l.particle);
    }
    EXPECT_LE(used.size(), 5u);
    EXPECT_GE(used.size(), 3u);
    EXPECT_LE(e->countLiving(), 3);
}

TEST(Emitter, AnExhaustedPoolSkipsLaunchesRatherThanTakingLiveParticles) {
    Harness h;
    std::vector<Launch> log;
    Emitter* e = makeEmitter(2, &log);
    // Ten launches fall due in the second stepped below, but the first two particles live for
    // three seconds, so the other eight find nothing free.
    e->start(false, 0.1);
    h.step(60);
    EXPECT_EQ(e->launched(), 2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].particle, log[1].particle);
}

TEST(Emitter, EachParticleStartsCentredInTheBoxWithItsOwnSteadySpin) {
    Harness h;
    std::vector<Launch> log;
    Emitter* e = makeEmitter(100, &log, 100, 50, 200, 100);
    e->start(false, 0.1);
    h.step(300);
    ASSERT_EQ(log.size(), 50u);
    double minX = 1e9, maxX = -1e9;
    std::set<double> spins;
    for (const Launch& l : log) {
        EXPECT_GE(l.centreX, 100);
        EXPECT_LE(l.centreX, 300);
        EXPECT_GE(l.centreY, 50);
        EXPECT_LE(l.centreY, 150);
        EXPECT_GE(l.spin, 50);
        EXPECT_LE(l.spin, 400);
        minX = std::min(minX, l.centreX);
        maxX = std::max(maxX, l.centreX);
        spins.insert(l.spin);
    }
    EXPECT_GT(maxX - minX, 100);  // spread over the box, not piled in one place
    EXPECT_EQ(spins.size(), log.size());
    // The spin rate holds for the whole life: the angle grows by it every second.
    const Launch& last = log.back();
    auto* p = const_cast<FlxParticle*>(last.particle);
    const double angleBefore = p->angle;
    // The newest particle has most of its three seconds left, so it survives this extra second.
    h.step(60);
    ASSERT_TRUE(p->exists);
    EXPECT_DOUBLE_EQ(p->angularVelocity, last.spin);
    EXPECT_NEAR(p->angle - angleBefore, last.spin, 1e-6);
}

TEST(Emitter, TheSameSeedGivesTheSameShower) {
    // Returns plain numbers, without particle pointers, so separate runs can be compared. Two
    // seconds make 20 launches of three values, hence 60.
    auto run = [](uint64_t seed) {
        Harness h({}, seed);
        std::vector<Launch> log;
        makeEmitter(50, &log)->start(false, 0.1);
        h.step(120);
        std::vector<double> out;
        for (const Launch& l : log) {
            out.insert(out.end(), {l.centreX, l.centreY, l.spin});
        }
        return out;
    };
    const std::vector<double> a = run(7);
    EXPECT_EQ(a.size(), 60u);
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

TEST(Emitter, ExplodeLaunchesAllAtOnceAndQuantityEndsAStream) {
    Harness h;
    std::vector<Launch> log;
    Emitter* burst = makeEmitter(10, &log);
    // A burst launches inside start itself, so five are alive before any step.
    burst->start(true, 0, 5);
    EXPECT_EQ(burst->countLiving(), 5);
    h.step(60);
    EXPECT_EQ(burst->launched(), 5);
    EXPECT_FALSE(burst->emitting);

    Emitter* stream = makeEmitter(10, &log);
    stream->start(false, 0.1, 3);
    h.step(120);
    EXPECT_EQ(stream->launched(), 3);
    EXPECT_FALSE(stream->emitting);
}

TEST(Particle, FadesOverItsLastMomentsAndIsKilledWhenItsLifeRunsOut) {
    Harness h;
    std::vector<Launch> log;
    Emitter* e = makeEmitter(1, &log);
    e->lifespan.set(1.0);
    e->fadeTime = 0.25;
    e->velocityX.set(30);
    e->velocityY.set(0);
    e->start(true);
    FlxParticle* p = e->members[0];
    const double startX = p->x;
    h.step(30);
    EXPECT_DOUBLE_EQ(p->alpha, 1.0);
    EXPECT_NEAR(p->x - startX, 15, 1e-9);  // drifts at its launch velocity
    // Age is now 45/60 s, exactly where the last 0.25 s of a one-second life begins, so alpha is
    // still full.
    h.step(15);
    EXPECT_NEAR(p->alpha, 1.0, 1e-6);
    h.step(8);  // age 53/60: 7/60 s left of a 15/60 s fade
    EXPECT_NEAR(p->alpha, 7.0 / 15.0, 1e-9);
    h.step(6);
    EXPECT_TRUE(p->exists);
    h.step();
    EXPECT_FALSE(p->exists);
    // Death returns the particle to the pool, ready for another launch.
    EXPECT_EQ(e->getFirstAvailable(), p);
}
