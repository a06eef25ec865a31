#pragma once

namespace flixel {

// Anything the framework can own and destroy: every FlxBasic, timers, and the like.
class FlxDestroyable {
  public:
    FlxDestroyable() = default;
    FlxDestroyable(const FlxDestroyable&) = delete;
    FlxDestroyable& operator=(const FlxDestroyable&) = delete;
    virtual ~FlxDestroyable() = default;
};

enum class FlxType { BASIC, OBJECT, GROUP, TILEMAP, SPRITEGROUP };

// The root of every game object: lifecycle flags plus update and draw hooks.
class FlxBasic : public FlxDestroyable {
  public:
    FlxBasic();
    ~FlxBasic() override;

    bool active = true;   // updated by its container while true
    bool exists = true;   // updated, drawn and tested for collisions while true
    bool alive = true;    // game-level "not dead" flag
    bool visible = true;  // drawn while true
    FlxType flixelType = FlxType::BASIC;

    virtual void update(double elapsed);
    virtual void draw();
    // alive = exists = false.
    virtual void kill();
    // alive = exists = true.
    virtual void revive();

    // How many FlxBasic objects are alive in memory right now (a leak and lifetime check).
    static long liveCount();
};

}  // namespace flixel
