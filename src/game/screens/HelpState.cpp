#include "game/screens/HelpState.h"

#include <array>

#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/input/FlxTouch.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxJson.h"
#include "game/run/Controls.h"
#include "game/screens/Button.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PixelText.h"
#include "game/screens/TouchHelp.h"

using flixel::FlxG;

namespace {

constexpr std::array<const char*, 8> GAMEPAD_LINES = {
    "Controller:",       "",
    "Stick  Move/Climb", "LT / A  Jump",
    "R-Stick  Aim",      "RT (hold)  Shoot",
    "Back  Suicide",     "Start  Menu",
};

}  // namespace

void HelpState::create() {
    FlxG::mouse.visible = true;
    add(FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/help.png"));
    auto* back = FlxG::make<velmoor::Button>(105, 15, "Back", [this] { backMenu(); });
    add(back);
    createGamepadHelp();
    touchHelp_ = velmoor::TouchHelp::create();
    add(touchHelp_);
    nav_ =
        FlxG::make<velmoor::MenuNav>(std::vector<velmoor::Button*>{back}, [this] { backMenu(); });
    add(nav_);
}

void HelpState::createGamepadHelp() {
    gamepadHelp = FlxG::make<flixel::FlxSpriteGroup>(414, 170);
    auto* plate = FlxG::make<flixel::FlxSprite>(0, 0);
    plate->makeGraphic(222, 256, 0xFF6D2E00);
    gamepadHelp->add(plate);
    for (size_t i = 0; i < GAMEPAD_LINES.size(); ++i) {
        flixel::FlxBitmapText* line =
            velmoor::PixelText::create(GAMEPAD_LINES[i], 8, 8 + 28 * static_cast<double>(i), 2);
        line->textColor = 0xFF000000;
        gamepadHelp->add(line);
    }
    gamepadHelp->visible = false;
    add(gamepadHelp);
}

void HelpState::update(double elapsed) {
    FlxState::update(elapsed);
    gamepadHelp->visible = velmoor::Controls::usingGamepad;
    touchHelp_->visible = velmoor::TouchHelp::wanted();
}

void HelpState::backMenu() {
    FlxG::switchTo<MenuState>();
}

void HelpState::writeTrace(flixel::JsonWriter& out) const {
    writeButtonsTrace(out, nav_);
    out.field("gamepadHelpVisible", gamepadHelp != nullptr && gamepadHelp->visible);
    if (FlxG::touches.seen()) {
        out.field("touchHelpVisible", touchHelp_ != nullptr && touchHelp_->visible);
    }
}
