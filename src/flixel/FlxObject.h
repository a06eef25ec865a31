#pragma once
#include "flixel/FlxBasic.h"
#include "flixel/math/FlxPoint.h"
#include "flixel/math/FlxRect.h"

namespace flixel {

// Collision sides, combinable with |.
namespace FlxDirection {
constexpr int NONE = 0x0000;
constexpr int LEFT = 0x0001;
constexpr int RIGHT = 0x0010;
constexpr int UP = 0x0100;
constexpr int DOWN = 0x1000;
constexpr int WALL = LEFT | RIGHT;
constexpr int CEILING = UP;
constexpr int FLOOR = DOWN;
constexpr int ANY = LEFT | RIGHT | UP | DOWN;
}  // namespace FlxDirection

// A rectangle in the world with motion: position, size, velocity, acceleration and collision flags.
// Every object starts on a cache line, so that the passes below touch the lines the layout
// promises whatever address the allocator hands out.
class alignas(64) FlxObject : public FlxBasic {
  public:
    FlxObject(double x = 0, double y = 0, double width = 0, double height = 0);

    // The fields are laid out by the passes that read them, so that a pass over many objects
    // touches few cache lines of each: the box and its last position (collision), the motion
    // step, what is seldom read, then what drawing reads (a sprite's drawing fields follow).
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    FlxPoint last;  // position at the start of the latest motion step

    FlxPoint velocity;
    FlxPoint acceleration;
    FlxPoint drag;
    FlxPoint maxVelocity{10000, 10000};
    double angularVelocity = 0;
    double angularAcceleration = 0;
    int allowCollisions = FlxDirection::ANY;
    int touching = FlxDirection::NONE;     // sides touched during this frame's collisions
    int wasTouching = FlxDirection::NONE;  // `touching` of the previous frame
    bool moves = true;                     // the motion step runs in update()
    bool immovable = false;                // collision separation never moves this object

    double elasticity = 0;
    double angularDrag = 0;
    double maxAngular = 10000;
    double health = 1;
    double mass = 1;

    double angle = 0;             // degrees, clockwise
    FlxPoint scrollFactor{1, 1};  // how much the camera's scroll moves it on screen

    // Solid objects collide on every side; non-solid ones on none.
    bool solid() const { return allowCollisions != FlxDirection::NONE; }
    void setSolid(bool value) { allowCollisions = value ? FlxDirection::ANY : FlxDirection::NONE; }

    // Remembers the previous position, clears `touching`, then runs the motion step if `moves`.
    void update(double elapsed) override;
    // Semi-implicit integration: half the velocity change before moving, half after, so one frame
    // of acceleration a from rest moves a body by a*dt*dt/2. Applies drag and maxVelocity.
    void updateMotion(double elapsed);

    virtual void setPosition(double px = 0, double py = 0);
    void setSize(double w, double h);
    FlxPoint getMidpoint() const;
    FlxRect getHitbox() const { return FlxRect(x, y, width, height); }
    bool isTouching(int direction) const { return (touching & direction) != 0; }
    bool justTouched(int direction) const {
        return (touching & direction) != 0 && (wasTouching & direction) == 0;
    }
    // health -= damage; kills the object at or below 0.
    virtual void hurt(double damage);
    // Box overlap with another object (or any member of a group / solid tile of a tilemap).
    bool overlaps(FlxBasic* other) const;

    // Separates two overlapping objects on x, then on y. Returns true if they were separated.
    static bool separate(FlxObject* a, FlxObject* b);
    static bool separateX(FlxObject* a, FlxObject* b);
    static bool separateY(FlxObject* a, FlxObject* b);
    // Overlap tolerance used by separation, in pixels (grown by the bodies' motion this frame).
    static constexpr double SEPARATE_BIAS = 4.0;
};

}  // namespace flixel
