/*
 * Builds the on-screen walking pad, jump button and pause button, painting their shapes pixel by
 * pixel into blank sprites. The constructor makes the pieces once; after that, update turns the
 * finger state held in TouchInput into positions, opacity and visibility. TouchInput also carries
 * the flag that says these controls exist, set on construction and cleared on destruction.
 */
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
            // Measured from the pixel's middle, hence the 0.5: with radius 10 the size is 20 and
            // the centre 10, so the first pixel of a middle row lies about 9.5 away and is
            // painted. Pixels beyond the radius stay transparent.
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d <= radius) {
                pixels.setPixel(x, y, d > radius - rim ? LINE_COLOR : fill);
            }
        }
    }
    sprite->scrollFactor.set(0, 0);
    return sprite;
}

// A box the size of a touch button, with a rim.
flixel::FlxSprite* buttonBox(const std::string& key) {
    const int w = static_cast<int>(TouchInput::BUTTON_W);
    const int h = static_cast<int>(TouchInput::BUTTON_H);
    constexpr int RIM = 2;
    auto* sprite = FlxG::make<flixel::FlxSprite>();
    sprite->makeGraphic(w, h, 0, true, key);
    platform::Image& pixels = sprite->graphic()->mutableBitmap();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // (the corners cut, so that it reads as a button and not as a window)
            const int edgeX = std::min(x, w - 1 - x);
            const int edgeY = std::min(y, h - 1 - y);
            // Leaves six pixels transparent at each corner, those whose two distances add up to 0,
            // 1 or 2.
            if (edgeX + edgeY < 3) {
                continue;
            }
            // The last test carries the rim along the cut corner: the pixel at (2, 2) has a sum of
            // 4 and belongs to the rim though neither distance is below 2.
            const bool rim = edgeX < RIM || edgeY < RIM || edgeX + edgeY < 3 + RIM;
            pixels.setPixel(x, y, rim ? LINE_COLOR : FILL_COLOR);
        }
    }
    sprite->scrollFactor.set(0, 0);
    return sprite;
}

void centreOn(flixel::FlxSprite* sprite, double x, double y) {
    // Rounded down to whole pixels: centre 100 with width 45 gives 77.5, so 77.
    sprite->x = std::floor(x - sprite->width / 2);
    sprite->y = std::floor(y - sprite->height / 2);
}

}  // namespace

TouchButtonPicture TouchButtonPicture::make(const std::string& text, TouchButton at) {
    TouchButtonPicture b;
    b.box = buttonBox("touch-button");
    centreOn(b.box, at.x, at.y);
    b.label = PixelText::create(text, 0, 0, 2);
    b.label->scrollFactor.set(0, 0);
    b.label->x = std::floor(at.x - b.label->width / 2);
    b.label->y = std::floor(at.y - b.label->height / 2);
    return b;
}

void TouchButtonPicture::draw() const {
    box->draw();
    label->draw();
}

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
    // Members are drawn in the order they are added, so the knob lies over the ring and the label
    // over the jump disc.
    add(ring_);
    add(knob_);
    add(jump_);
    add(jumpLabel_);
    pause_ = TouchButtonPicture::make("Pause", TouchInput::PAUSE);
    add(pause_.box);
    add(pause_.label);
    TouchInput::controlsShown = true;
    // Places the ring and knob, which have no position yet, and sets opacity and visibility before
    // the first frame.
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
    // The clamp keeps the whole ring on screen: with radius 40, a thumb at x 10 puts the centre at
    // 40.
    const double padX = held ? std::clamp(s.padX, r, FlxG::width - r) : TouchInput::PAD_X;
    const double padY = held ? std::clamp(s.padY, r, FlxG::height - r) : TouchInput::PAD_Y;
    centreOn(ring_, padX, padY);
    double kx = held ? s.knobX : 0;
    double ky = held ? s.knobY : 0;
    const double reach = r - TouchInput::KNOB_RADIUS;
    // Keeps the knob inside the ring by shortening the offset without turning it: with a reach of
    // 30, (30, 40) has length 50 and becomes (18, 24).
    if (const double length = std::hypot(kx, ky); length > reach) {
        kx *= reach / length;
        ky *= reach / length;
    }
    centreOn(knob_, padX + kx, padY + ky);
    jump_->alpha = s.jumpFinger >= 0 ? 1.0 : 0.7;
    pause_.box->alpha = s.pauseFinger >= 0 ? 1.0 : 0.7;
}

}  // namespace velmoor
