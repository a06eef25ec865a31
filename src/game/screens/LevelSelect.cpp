#include "game/screens/LevelSelect.h"

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "game/screens/Button.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;
using velmoor::Button;

void LevelSelect::create() {
    backgroundImage = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/level.png");
    add(backgroundImage);
    level1Button = FlxG::make<Button>(175, 245, "Enter", [this] { launchLevel1(); });
    level2Button = FlxG::make<Button>(400, 245, "Enter", [this] { launchLevel2(); });
    level3Button = FlxG::make<Button>(285, 450, "Enter", [this] { launchLevel3(); });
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
    launchLevel(1);
}
void LevelSelect::launchLevel2() {
    launchLevel(2);
}
void LevelSelect::launchLevel3() {
    launchLevel(3);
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
