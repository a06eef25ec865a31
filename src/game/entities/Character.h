#pragma once

#include "flixel/FlxSprite.h"

namespace velmoor {

class Arm;

// What the archer and the guards share: gravity, a jump that only starts from rest, a strong
// per-frame horizontal damping, a gravity switch for ladders, and one held arm.
class Character : public flixel::FlxSprite {
  public:
    static constexpr double GRAVITY = 627.2;  // 9.8 m/s^2 at 64 px per metre

    Character(double x, double y);

    bool jumping = false;
    bool ignoreGravity = false;
    Arm* arm = nullptr;

    // Per-frame steering, run by the subclasses at the end of their update. The base clamps the
    // position to non-negative coordinates and brings the arm along.
    virtual void move(double elapsed);
    void update(double elapsed) override;
    // Swaps the held arm: the old one leaves the state (still alive), the new one joins it.
    void pickupArm(Arm* newArm);
    Arm* getArm() const;
    // Starts a jump, only from rest: not while jumping, not on a ladder, and not while falling
    // (walking off a ledge). A frame that began with no vertical motion counts as rest, so a
    // jump that bumped its head may jump again from there.
    void jump(double strength);
    // The horizontal velocity his last motion step moved him at, px/s: the steering sets twice
    // that and the damping halves it first.
    double movedVelocityX() const { return movedVelocityX_; }

  protected:
    double movedVelocityX_ = 0;

  private:
    bool atRest_ = true;
    // this frame began with a vertical velocity of exactly 0
};

}  // namespace velmoor
