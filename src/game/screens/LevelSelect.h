#pragma once
#include <string>

#include "flixel/FlxState.h"

struct LevelRecord;

namespace flixel {
class FlxSprite;
}
namespace velmoor {
class Button;
class MenuNav;
}  // namespace velmoor

// The level select: an "Enter" button per level and a "Back" button.
class LevelSelect : public flixel::FlxState {
  public:
    LevelSelect() = default;

    void create() override;
    void writeTrace(flixel::JsonWriter& out) const override;

    void launchLevel1();
    void launchLevel2();
    void launchLevel3();
    void backMenu();

    velmoor::Button* backButton = nullptr;
    flixel::FlxSprite* backgroundImage = nullptr;
    velmoor::Button* level1Button = nullptr;
    velmoor::Button* level2Button = nullptr;
    velmoor::Button* level3Button = nullptr;

    // The screen's navigator (its buttons, in navigation order).
    velmoor::MenuNav* nav() const { return nav_; }

    // The crown drawn under a level once it has been won (its picture, 11 x 8 pixels).
    static flixel::FlxSprite* makeCrownMark(double x, double y);
    // The words under a won level: its best time and the fewest deaths before a win
    // ("Best 25.53, no deaths").
    static std::string recordText(const LevelRecord& record);

  private:
    void launchLevel(int level);
    // Under each level's picture, once won: a small crown, its best time and fewest deaths.
    void addRecords();
    velmoor::MenuNav* nav_ = nullptr;
};
