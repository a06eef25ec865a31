#pragma once

#include "flixel/group/FlxGroup.h"
#include "game/entities/Arm.h"
#include "game/entities/Arrow.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The player's bow: turns to the aim, charges while fire is held and looses a pooled arrow on
// release when the charge has passed the minimum. The picture points up at angle 0.
class Bow : public Arm {
  public:
    static constexpr int MAX_ARROWS = 50;

    Bow(double maxPower = 100, double chargeTime = 1, double minPower = 20);

    double maxPower = 100;  // charge cap, and the arrow's speed at full charge (px/s)
    double chargeTime = 1;  // seconds from 0 to maxPower
    double minPower = 20;   // a release fires only above this
    flixel::FlxTypedGroup<Arrow>* arrowContainer = nullptr;
    bool charging = false;
    double power = 0;
    // Updates left of the sign that a release was too short to fire (the read-out flashes), so
    // that a click is never met with nothing.
    static constexpr int MISFIRE_UPDATES = 40;
    int misfire = 0;

    void update(double elapsed) override;
    // The charge as a whole percentage of maxPower, rounded half up.
    int getPower() const;
    // Held 3 px right of and 2 px below the holder's corner.
    void setPosition(double px = 0, double py = 0) override;
    flixel::FlxTypedGroup<Arrow>* getArrows() const;
    void charge(double elapsed);

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;

  private:
    void aim();
    void loose();
};

}  // namespace velmoor
