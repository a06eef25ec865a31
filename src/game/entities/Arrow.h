#pragma once

#include "flixel/FlxSprite.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The bow's projectile: a ballistic flight with a per-frame fall, nose along the flight, and it
// sticks where the level stops it. The fall per frame is kept in the framework's `mass`.
class Arrow : public flixel::FlxSprite {
  public:
    explicit Arrow(flixel::FlxObject* parent);

    flixel::FlxObject* parent = nullptr;  // the bow; also the ear that hears this arrow
    bool dead = false;                    // stuck: no longer flies or hurts
    bool hasHit = false;                  // already damaged a guard

    // Launches from (x, y) at `angle` (0 = up, 90 = right) with speed `power` and a fall of
    // `weight` pixels per second added every frame.
    void fire(double x, double y, double angle = 0, double power = 2, double weight = 1);
    void update(double elapsed) override;
    // A stuck arrow whose support has gone: it flies again from rest and falls.
    void loosen();

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;

  private:
    void playPositional(const char* path, double fromX, double fromY, double radius);
};

}  // namespace velmoor
