/*
 * Sets up the main menu: a steady shower of spinning arrows, the menu picture with its two
 * buttons, and looping music that carries over between the menu screens. The buttons only switch
 * to another state.
 */
#include "game/screens/MenuState.h"

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"
#include "game/screens/Button.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuTrace.h"

using flixel::FlxG;

namespace {
constexpr int SHOWER_SIZE = 100;
constexpr double SHOWER_INTERVAL = 0.1;
}  // namespace

// The emitter is added before the picture, so the arrows fly behind it.
void MenuState::create() {
    createEmitter();
    createUI();
    startMusic();
}

void MenuState::createEmitter() {
    emitter = FlxG::make<flixel::FlxTypedEmitter<flixel::FlxParticle>>(0, 0);
    // The emitter spans the whole screen, so arrows can appear anywhere on it.
    emitter->width = FlxG::width;
    emitter->height = FlxG::height;
    emitter->angularVelocity.set(50, 400);
    for (int i = 0; i < SHOWER_SIZE; ++i) {
        auto* particle = FlxG::make<flixel::FlxParticle>();
        particle->loadGraphic("assets/images/arrow.png");
        // Arrows wait unseen in the pool until the emitter sends them out.
        particle->exists = false;
        emitter->add(particle);
    }
    // False means a stream, not one burst: at one arrow per 0.1 seconds, the pool of 100 covers 10
    // seconds.
    emitter->start(false, SHOWER_INTERVAL);
    add(emitter);
}

void MenuState::createUI() {
    add(FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/menu.png"));
    auto* startButton =
        FlxG::make<velmoor::Button>(280, 380, "Start Game", [this] { startGame(); });
    auto* helpButton =
        FlxG::make<velmoor::Button>(280, 420, "Instructions", [this] { showHelp(); });
    add(startButton);
    add(helpButton);
    // The back action is empty, so the navigator ignores the back keys on this screen.
    nav_ = FlxG::make<velmoor::MenuNav>(std::vector<velmoor::Button*>{startButton, helpButton},
                                        std::function<void()>{});
    add(nav_);
}

void MenuState::startGame() {
    FlxG::switchTo<LevelSelect>();
}

void MenuState::showHelp() {
    FlxG::switchTo<HelpState>();
}

void MenuState::startMusic() {
    // Coming back from the instructions finds the track still playing and must not restart it;
    // after a level it has been stopped and starts anew.
    if (FlxG::sound.music != nullptr && FlxG::sound.music->playing()) {
        return;
    }
    FlxG::sound.playMusic("assets/sounds/menu.mp3", 1.0, true);
}

void MenuState::writeTrace(flixel::JsonWriter& out) const {
    writeButtonsTrace(out, nav_);
    out.field("particles", emitter != nullptr ? emitter->countLiving() : 0);
}
