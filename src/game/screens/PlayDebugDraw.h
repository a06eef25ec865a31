#pragma once

class PlayState;

// The play state's extras on the debug overlay: the ladders (not members of the state) and the
// spawn zone.
class PlayDebugDraw {
  public:
    static void draw(const PlayState& play);
};
