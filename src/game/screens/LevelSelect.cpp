#include "game/screens/LevelSelect.h"

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "game/level/Levels.h"
#include "game/screens/Button.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;
using velmoor::Button;

// The screen has a button and a launch action of its own for each shipped level.
static_assert(Levels::count() == 3, "LevelSelect's buttons and launch actions are one per level");

void LevelSelect::create() {
    FlxG::mouse.visible = true;
    backgroundImage = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/level.png");
    add(backgroundImage);
    // Each "Enter" under its level's picture.
    auto enter = [](const ShippedLevel& level, std::function<void()> launch) {
        return FlxG::make<Button>(level.enter.x, level.enter.y, "Enter", std::move(launch));
    };
    level1Button = enter(Levels::SHIPPED[0], [this] { launchLevel1(); });
    level2Button = enter(Levels::SHIPPED[1], [this] { launchLevel2(); });
    level3Button = enter(Levels::SHIPPED[2], [this] { launchLevel3(); });
    backButton = FlxG::make<Button>(550, 450, "Back", [this] { backMenu(); });
    add(level1Button);
    add(level2Button);
    add(level3Button);
    add(backButton);
    nav_ = FlxG::make<velmoor::MenuNav>(
        std::vector<Button*>{level1Button, level2Button, level3Button, backButton},
        [this] { backMenu(); });
    add(nav_);
}

void LevelSelect::launchLevel1() {
    launchLevel(Levels::SHIPPED[0].number);
}
void LevelSelect::launchLevel2() {
    launchLevel(Levels::SHIPPED[1].number);
}
void LevelSelect::launchLevel3() {
    launchLevel(Levels::SHIPPED[2].number);
}

void LevelSelect::launchLevel(int level) {
    if (FlxG::sound.music != nullptr) {
        FlxG::sound.music->stop();
    }
    // A level chosen here is a shipped one, even if the run started with a player's own map.
    PlayState::mapFile.clear();
    FlxG::switchTo<PlayState>(level);
}

void LevelSelect::backMenu() {
    FlxG::switchTo<MenuState>();
}

void LevelSelect::writeTrace(flixel::JsonWriter& out) const {
    writeButtonsTrace(out, nav_);
}
