#pragma once
#include <cstdint>

#include "flixel/group/FlxGroup.h"
#include "velmoor/Arrow.h"
#include "velmoor/Character.h"

namespace flixel {
class FlxTimer;
}

namespace velmoor {

class Ladder;

// The archer: runs, jumps, climbs, carries the bow, and after dying or winning counts three
// seconds before asking for a restart or the title menu.
class Player : public Character {
  public:
    static constexpr double JUMP_VELOCITY = 250;
    static constexpr double DEATH_TIMER = 3;
    static constexpr double MOVEMENT_SPEED = 200;

    Player(double x = 0, double y = 0);

    int32_t counter = 0;  // whole seconds counted since death or victory
    bool isOnLadder = false;
    double ladderX = 0;  // x of the last ladder overlapped
    bool dead = false;
    bool hasWon = false;

    void update(double elapsed) override;
    void move(double elapsed) override;
    // The held bow's arrows, or null when the arm is not a bow.
    flixel::FlxTypedGroup<Arrow>* getArrows() const;
    void die();
    void win();
    void onLadder(bool value);
    // Overlap callback of the player against the ladders: remembers the ladder's x.
    void ladderPosition(Player* player, Ladder* ladder);
    void startTimer();
    void incrementTimer(flixel::FlxTimer& timer);

  private:
    void steer();
    // Wholly below the bottom of the world: fallen out of the map.
    bool belowWorld() const;
    void sayHello();
};

}  // namespace velmoor
