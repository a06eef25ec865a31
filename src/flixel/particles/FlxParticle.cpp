#include "flixel/particles/FlxParticle.h"

#include <algorithm>

namespace flixel {

FlxParticle::FlxParticle() : FlxSprite(0, 0) {}

void FlxParticle::update(double elapsed) {
    FlxSprite::update(elapsed);
    age += elapsed;
    if (lifespan <= 0) {
        return;
    }
    // A hair of tolerance, so that a lifespan of whole frames ends on its last frame.
    if (age + 1e-9 >= lifespan) {
        kill();
        return;
    }
    const double left = lifespan - age;
    if (fadeTime > 0 && left < fadeTime) {
        alpha = std::clamp(left / fadeTime, 0.0, 1.0);
    }
}

}  // namespace flixel
