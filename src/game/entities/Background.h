#pragma once

#include "flixel/FlxSprite.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/tile/FlxTilemap.h"

#include <vector>

namespace velmoor {

// Distant mountains: copies of one screen-wide picture side by side, scrolling at half speed.
class Background : public flixel::FlxTypedGroup<flixel::FlxSprite> {
  public:
    explicit Background(int width);

    // The mountain picture's height: its bottom edge is the ground the horse stands on.
    static constexpr double HEIGHT = 480;
    // Puts the mountains' bottom edge (their ground) on the world's floor at `floorY`.
    void standOn(double floorY);

    // Tile layers drawn over the mountains later in the same frame. Where their opaque tiles
    // will hide the mountains (a castle's back wall), the mountains are not drawn at all.
    std::vector<flixel::FlxTilemap*> drawnInFront;

    void draw() override;

  private:
    std::vector<flixel::FlxRect> showing_;  // kept for its storage
    flixel::FlxHiddenCells hidden_;         // what the layers in front hide, while unchanged
};

}  // namespace velmoor
