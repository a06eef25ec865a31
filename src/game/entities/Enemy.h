#pragma once
#include <cstdint>

#include "game/entities/Character.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace flixel {
class FlxBitmapText;
class JsonWriter;
class FlxSound;
}  // namespace flixel

namespace velmoor {

class Player;

// A castle guard: idle until the archer comes within 50 px, then shouts once and chases him for
// the rest of the level with its sword spinning. Beaten guards fall out of the world.
class Enemy : public Character {
  public:
    static constexpr int MOVEMENT_SPEED = 200;
    // One frame of the sheet, which is the guard's body.
    static constexpr int FRAME_WIDTH = 14;
    static constexpr int FRAME_HEIGHT = 30;
    static constexpr Sheet SHEET{AssetPaths::enemy__png, FRAME_WIDTH, FRAME_HEIGHT};
    // How far above its map object a guard appears.
    static constexpr double MAP_LIFT = 40;
    // The "!" over his head when he spots the archer stays for this many updates (a second).
    static constexpr int SHOUT_MARK_UPDATES = 60;
    static constexpr uint32_t SHOUT_MARK_COLOR = 0xFFFFD84A;  // warm yellow (ARGB)

    // Placed MAP_LIFT px above the given point.
    Enemy(Player* tobbPointer, double x = 0, double y = 0);

    flixel::FlxSound* heySound = nullptr;  // the shout; updated by the guard itself
    bool detected = false;
    Player* tobbPointer = nullptr;

    void update(double elapsed) override;
    // Takes the sword down with the guard.
    void kill() override;
    void move(double elapsed) override;
    void getHit(double damage);
    // The guard, then the "!" over his head while it shows.
    void draw() override;
    // Whether the "!" shows now; drawing only, the rules never look at it.
    bool shoutMarkShown() const { return shoutMarkLeft_ > 0; }

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;

  private:
    void chase(double elapsed);
    // Updates left for the "!" (0 = hidden), and its text, made when first shown.
    int shoutMarkLeft_ = 0;
    flixel::FlxBitmapText* shoutMark_ = nullptr;
};

}  // namespace velmoor
