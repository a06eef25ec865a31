/*
 * Holds the shared timers, camera and music while the player pauses, and sets them going again
 * afterwards. Both pause() and resume() act only on a change of paused_, so a repeated call does
 * nothing. The level's own update is not held here: PlayState::update returns early for that. The
 * picture is made at the first draw and kept for later ones.
 */
#include "game/screens/PauseScreen.h"

#include <cmath>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxTimer.h"
#include "game/run/Controls.h"
#include "game/run/TouchInput.h"
#include "game/screens/PixelText.h"

using flixel::FlxG;
using velmoor::Controls;

namespace {
// Half dark over the level, so it still shows where the archer stands.
constexpr uint32_t DIM_COLOR = 0x99000000;
constexpr int TITLE_SCALE = 2;
constexpr double LINE_GAP = 14;

std::string keyName(Controls::Action action) {
    return flixel::flxKeyName(Controls::boundKey(action));
}
}  // namespace

void PauseScreen::pause() {
    // A second pass would find the music already paused and clear musicWasPlaying_, and resume()
    // would then leave it silent.
    if (paused_) {
        return;
    }
    paused_ = true;
    velmoor::TouchInput::menuShown = true;
    FlxG::timers.active = false;
    // A shake under way waits too, and goes on with the game (the camera is held, not stopped).
    if (FlxG::camera != nullptr) {
        FlxG::camera->active = false;
    }
    musicWasPlaying_ = FlxG::sound.music != nullptr && FlxG::sound.music->playing();
    if (musicWasPlaying_) {
        FlxG::sound.music->pause();
    }
}

void PauseScreen::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    velmoor::TouchInput::menuShown = false;
    FlxG::timers.active = true;
    if (FlxG::camera != nullptr) {
        FlxG::camera->active = true;
    }
    // Music that was already silent before the pause stays so, and the track may be gone by now.
    if (musicWasPlaying_ && FlxG::sound.music != nullptr) {
        FlxG::sound.music->resume();
    }
    musicWasPlaying_ = false;
}

void PauseScreen::draw() {
    if (!paused_) {
        return;
    }
    const bool touch = velmoor::TouchInput::usingTouch && velmoor::TouchInput::controlsShown;
    // The dim picture and both touch buttons are made together, so this one test covers all three.
    if (dim_ == nullptr) {
        dim_ = FlxG::make<flixel::FlxSprite>(0, 0);
        dim_->makeGraphic(FlxG::width, FlxG::height, DIM_COLOR);
        dim_->scrollFactor.set(0, 0);
        playOn_ = velmoor::TouchButtonPicture::make("Pause", velmoor::TouchInput::PAUSE);
        menu_ = velmoor::TouchButtonPicture::make("Menu", velmoor::TouchInput::MENU);
    }
    // Laid out again only when the player changes between touch and keys.
    if (lines_.empty() || linesForTouch_ != touch) {
        lines_.clear();  // (the old words go with the state)
        linesForTouch_ = touch;
        std::vector<std::string> texts;
        if (touch) {
            texts = {"Pause  Play on", "Menu  Back to the title menu"};
        } else {
            texts = {
                keyName(Controls::Action::Pause) + "  Play on",
                keyName(Controls::Action::Menu) + "  Back to the title menu",
                keyName(Controls::Action::Clock) + "  Clock on or off",
                keyName(Controls::Action::Ghost) + "  Ghost on or off",
            };
        }
        auto* title = velmoor::PixelText::create("Paused", 0, 0, TITLE_SCALE);
        lines_.push_back(title);
        for (const std::string& t : texts) {
            lines_.push_back(velmoor::PixelText::create(t));
        }
        // Puts the first line under the title at mid-screen: with a height of 240 and a title 16
        // high, the title starts at 120 - 16 - 14 = 90 and the next line at 90 + 16 + 14 = 120.
        double y = std::floor(FlxG::height / 2.0 - title->height - LINE_GAP);
        for (flixel::FlxBitmapText* line : lines_) {
            line->scrollFactor.set(0, 0);
            line->x = std::floor((FlxG::width - line->width) / 2);
            line->y = y;
            y += line == title ? title->height + LINE_GAP : LINE_GAP;
        }
    }
    dim_->draw();
    for (flixel::FlxBitmapText* line : lines_) {
        velmoor::PixelText::drawWithRim(*line);
    }
    if (touch) {
        playOn_.draw();
        menu_.draw();
    }
}
