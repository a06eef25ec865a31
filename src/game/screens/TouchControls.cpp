#include "game/screens/TouchControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/run/TouchInput.h"
#include "game/screens/PixelText.h"

namespace velmoor {

using flixel::FlxG;

namespace {

// Pale and see-through: the level stays readable under them.
constexpr uint32_t LINE_COLOR = 0xC0F6EED8;
constexpr uint32_t FILL_COLOR = 0x50F6EED8;

// A disc of `radius` with a rim `rim` pixels wide: filled with `fill` inside the rim.
flixel::FlxSprite* disc(const std::string& key, double radius, int rim, uint32_t fill) {
    const int size = static_cast<int>(std::ceil(radius * 2));
    auto* sprite = FlxG::make<flixel::FlxSprite>();
    sprite->makeGraphic(size, size, 0, true, key);
    platform::Image& pixels = sprite->graphic()->mutableBitmap();
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d <= radius) {
                pixels.setPixel(x, y, d > radius - rim ? LINE_COLOR : fill);
            }
        }
    }
    sprite->scrollFactor.set(0, 0);
    return sprite;
}

void centreOn(flixel::FlxSprite* sprite, double x, double y) {
    sprite->x = std::floor(x - sprite->width / 2);
    sprite->y = std::floor(y - sprite->height / 2);
}

}  // namespace

TouchControls::TouchControls() {
    ring_ = disc("touch-pad-ring", TouchInput::PAD_RADIUS, 3, 0x20F6EED8);
    knob_ = disc("touch-pad-knob", TouchInput::KNOB_RADIUS, 2, FILL_COLOR);
    jump_ = disc("touch-jump", TouchInput::JUMP_RADIUS, 3, FILL_COLOR);
    flixel::FlxBitmapText* label = PixelText::create("Jump", 0, 0, 2);
    label->scrollFactor.set(0, 0);
    label->x = std::floor(TouchInput::JUMP_X - label->width / 2);
    label->y = std::floor(TouchInput::JUMP_Y - label->height / 2);
    jumpLabel_ = label;
    centreOn(jump_, TouchInput::JUMP_X, TouchInput::JUMP_Y);
    add(ring_);
    add(knob_);
    add(jump_);
    add(jumpLabel_);
    TouchInput::controlsShown = true;
    update(0);
}

TouchControls::~TouchControls() {
    TouchInput::controlsShown = false;
}

void TouchControls::update(double elapsed) {
    flixel::FlxGroup::update(elapsed);
    visible = TouchInput::usingTouch;
    const TouchState& s = TouchInput::state;
    // The pad is drawn where the thumb holds it, kept on the picture.
    const bool held = s.padFinger >= 0;
    const double r = TouchInput::PAD_RADIUS;
    const double padX = held ? std::clamp(s.padX, r, FlxG::width - r) : TouchInput::PAD_X;
    const double padY = held ? std::clamp(s.padY, r, FlxG::height - r) : TouchInput::PAD_Y;
    centreOn(ring_, padX, padY);
    double kx = held ? s.knobX : 0;
    double ky = held ? s.knobY : 0;
    const double reach = r - TouchInput::KNOB_RADIUS;
    if (const double length = std::hypot(kx, ky); length > reach) {
        kx *= reach / length;
        ky *= reach / length;
    }
    centreOn(knob_, padX + kx, padY + ky);
    jump_->alpha = s.jumpFinger >= 0 ? 1.0 : 0.7;
}

}  // namespace velmoor
