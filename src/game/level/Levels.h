#pragma once
#include <array>
#include <string>

#include "game/run/AssetPaths.h"

// A level the game ships with: its number, its map and tile sheet, and the name and picture the
// level select shows it by.
struct ShippedLevel {
    int number;
    const char* map;
    const char* sheet;
    const char* name;
    // The level's picture on the level select's artwork (its top-left corner; PICTURE_WIDTH x
    // PICTURE_HEIGHT), with its "Enter" button's top-left corner below it.
    struct Spot {
        int x;
        int y;
    };
    Spot picture;
    Spot enter;
};

// The shipped levels, each written once: the command line, the first state, the level select,
// the play state and the start-up check all read them from here.
class Levels {
  public:
    static constexpr int PICTURE_WIDTH = 160;
    static constexpr int PICTURE_HEIGHT = 120;
    static constexpr std::array<ShippedLevel, 3> SHIPPED = {{
        {1,
         AssetPaths::level1_map__tmx,
         AssetPaths::level1_tiles__png,
         "The keep",
         {135, 96},
         {175, 245}},
        {2,
         AssetPaths::level2_map__tmx,
         AssetPaths::level2_tiles__png,
         "The moat",
         {360, 96},
         {400, 245}},
        {3,
         AssetPaths::level3_map__tmx,
         AssetPaths::level3_tiles__png,
         "The fortress",
         {245, 304},
         {285, 450}},
    }};
    static constexpr int count() { return static_cast<int>(SHIPPED.size()); }

    // The shipped level numbered `number`, or null.
    static constexpr const ShippedLevel* find(int number) {
        for (const ShippedLevel& level : SHIPPED) {
            if (level.number == number) {
                return &level;
            }
        }
        return nullptr;
    }

    // "1 to 3", for messages.
    static std::string numberRange() {
        return std::to_string(SHIPPED.front().number) + " to " +
               std::to_string(SHIPPED.back().number);
    }
};

// Numbered 1, 2, 3 ... in order: the level select's buttons and the trace count on it.
static_assert([] {
    for (int i = 0; i < Levels::count(); ++i) {
        if (Levels::SHIPPED[i].number != i + 1) {
            return false;
        }
    }
    return true;
}());
