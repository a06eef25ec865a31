#pragma once
#include "flixel/FlxSprite.h"

namespace flixel {

// A sprite launched by an emitter. It lives for `lifespan` seconds, fading out over its last
// `fadeTime` seconds, and is then killed, which returns it to the emitter's pool.
class FlxParticle : public FlxSprite {
  public:
    FlxParticle();

    double lifespan = 0;  // seconds; 0 lives until killed
    double age = 0;       // seconds since launch
    double fadeTime = 0;  // seconds before the end over which alpha falls to 0

    // Motion step, then ageing; killed once the lifespan has run out.
    void update(double elapsed) override;
    // Called by the emitter right after it launched this particle.
    virtual void onEmit() {}
};

}  // namespace flixel
