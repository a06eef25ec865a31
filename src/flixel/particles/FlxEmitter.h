#pragma once
#include <algorithm>

#include "flixel/FlxG.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/particles/FlxParticle.h"
#include "flixel/particles/FlxRange.h"

namespace flixel {

// A pool of particles launched from a rectangle: each one starts centred on a random point of
// (x, y, width, height) with a random drift, spin and lifespan. Particles that have died are
// launched again. All randomness comes from FlxG::random, so a seeded run repeats exactly.
template <typename T = FlxParticle>
class FlxTypedEmitter : public FlxTypedGroup<T> {
  public:
    explicit FlxTypedEmitter(double px = 0, double py = 0, int size = 0)
        : FlxTypedGroup<T>(size), x(px), y(py) {}

    double x = 0;  // launch rectangle
    double y = 0;
    double width = 0;
    double height = 0;

    // Ranges each launch draws from. The defaults give a gentle drift that fades out after a
    // few seconds.
    FlxRange velocityX{-20, 20};  // pixels per second
    FlxRange velocityY{-20, 20};
    FlxRange angularVelocity{0, 0};  // degrees per second, kept for the particle's life
    FlxRange angle{0, 0};            // starting angle, degrees
    FlxRange lifespan{3, 3};         // seconds
    double fadeTime = 0.5;           // the last seconds of a life over which a particle fades

    bool emitting = false;
    double frequency = 0.1;  // seconds between launches when not exploding
    int quantity = 0;        // launches before stopping; 0 = no limit

    void setPosition(double px, double py) {
        x = px;
        y = py;
    }
    void setSize(double w, double h) {
        width = w;
        height = h;
    }

    // explode: launches `quantity` particles at once (0 = every member) and stops. Otherwise one
    // particle every `everySeconds` for as long as it runs, `quantity` in all (0 = no limit).
    FlxTypedEmitter& start(bool explode = true, double everySeconds = 0.1, int count = 0) {
        frequency = everySeconds;
        quantity = count;
        launched_ = 0;
        counted_ = 0;
        timer_ = 0;
        if (explode) {
            emitting = false;
            const int n = count > 0 ? count : this->length();
            for (int i = 0; i < n; ++i) {
                emitParticle();
            }
            return *this;
        }
        emitting = true;
        return *this;
    }

    void stop() { emitting = false; }

    // Launches one particle from the pool; does nothing when every particle is in flight.
    T* emitParticle() {
        T* p = this->getFirstAvailable();
        if (p == nullptr) {
            return nullptr;
        }
        p->revive();
        const double cx = x + pick(FlxRange(0, width));
        const double cy = y + pick(FlxRange(0, height));
        p->x = cx - p->width / 2;
        p->y = cy - p->height / 2;
        p->last.set(p->x, p->y);
        p->velocity.set(pick(velocityX), pick(velocityY));
        p->angularVelocity = pick(angularVelocity);
        p->angle = pick(angle);
        p->lifespan = pick(lifespan);
        p->age = 0;
        p->alpha = 1;
        p->fadeTime = fadeTime;
        p->visible = true;
        p->onEmit();
        ++launched_;
        return p;
    }

    // Particles launched since start().
    int launched() const { return launched_; }

    void update(double elapsed) override {
        FlxTypedGroup<T>::update(elapsed);
        if (!emitting) {
            return;
        }
        if (frequency <= 0) {
            launch();
            return;
        }
        timer_ += elapsed;
        // A small tolerance: six steps of 1/60 s must make one 0.1 s interval.
        while (emitting && timer_ + 1e-9 >= frequency) {
            timer_ -= frequency;
            launch();
        }
    }

  private:
    void launch() {
        emitParticle();
        ++counted_;
        if (quantity > 0 && counted_ >= quantity) {
            emitting = false;
        }
    }
    static double pick(const FlxRange& r) {
        return r.min == r.max ? r.min : FlxG::random.floating(r.min, r.max);
    }
    double timer_ = 0;
    int launched_ = 0;
    int counted_ = 0;
};

}  // namespace flixel
