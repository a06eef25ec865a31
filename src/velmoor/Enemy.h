#pragma once

#include "velmoor/Character.h"

namespace flixel {
class FlxSound;
}

namespace velmoor {

class Player;

// A castle guard: idle until the archer comes within 50 px, then shouts once and chases him for
// the rest of the level with its sword spinning. Beaten guards fall out of the world.
class Enemy : public Character {
  public:
    static constexpr int MOVEMENT_SPEED = 200;

    // Placed 40 px above the given point.
    Enemy(Player* tobbPointer, double x = 0, double y = 0);

    flixel::FlxSound* heySound = nullptr;  // the shout; updated by the guard itself
    bool detected = false;
    Player* tobbPointer = nullptr;

    void update(double elapsed) override;
    // Takes the sword down with the guard.
    void kill() override;
    void move(double elapsed) override;
    void getHit(double damage);

  private:
    void chase(double elapsed);
};

}  // namespace velmoor
