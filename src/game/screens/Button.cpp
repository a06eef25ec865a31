/*
 * Paints the four looks of a menu button into one shared image, centres a pixel-font label on it,
 * and ties the highlight to keyboard focus instead of the pointer. Each update lets the base
 * button react to the mouse first and then corrects its status from `focused`. setStatus recolours
 * the label along with the status, so plate and text stay in step.
 */
#include "game/screens/Button.h"

#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "game/screens/PixelText.h"

namespace velmoor {

using flixel::FlxG;

Button::Button(double atX, double atY, const std::string& caption, std::function<void()> onClick)
    : FlxTypedButton(atX, atY, std::move(onClick)) {
    focused = false;
    loadGraphic(getGraphic(), true, WIDTH, HEIGHT);
    // Full opacity in each status: the text colours in STYLES alone tell the looks apart.
    labelAlphas = {1.0, 1.0, 1.0, 1.0};

    flixel::FlxBitmapText* text = PixelText::create(caption);
    // A field as wide as the plate, not one fitted to the text, gives the centre alignment room to
    // work in.
    text->autoSize = false;
    text->fieldWidth = static_cast<int>(width);
    text->alignment = flixel::FlxTextAlign::CENTER;

    // Centre vertically; the pressed look keeps its extra pixel of drop.
    const int d = static_cast<int>(std::floor((height - text->height) * 0.5));
    // Added, not assigned, so the differences between the statuses survive. A label 9 high gives d
    // = floor(5.5) = 5, and each offset grows by 6.
    for (auto& labelOffset : labelOffsets) {
        labelOffset.y += d + 1;
    }
    this->label = text;
    // The label has only just been attached, so its first colour is set by hand.
    updateLabelColor();
}

void Button::updateButton() {
    // A focused button keeps its highlight while the mouse is elsewhere.
    if (focused && status() == flixel::FlxButtonStatus::HIGHLIGHT && !checkMouseOverlap()) {
        return;
    }
    FlxTypedButton::updateButton();
    if (focused && status() == flixel::FlxButtonStatus::NORMAL) {
        setStatus(flixel::FlxButtonStatus::HIGHLIGHT);
    } else if (!focused && status() == flixel::FlxButtonStatus::HIGHLIGHT) {
        // The highlight is the focus's look: a pointer resting on a button the focus has left
        // does not make a second one look chosen.
        setStatus(flixel::FlxButtonStatus::NORMAL);
    }
}

void Button::setStatus(int value) {
    FlxTypedButton::setStatus(value);
    updateLabelColor();
}

void Button::press() {
    onUp.fire();
}

void Button::updateLabelColor() {
    if (label != nullptr) {
        // The status is the index, so it must stay within 0..3.
        label->textColor = STYLES[static_cast<size_t>(status())].text;
    }
}

flixel::FlxGraphic* Button::getGraphic() {
    if (flixel::FlxGraphic* cached = FlxG::bitmap.get(GRAPHIC_KEY)) {
        return cached;
    }
    flixel::BitmapData bitmap(WIDTH, HEIGHT * static_cast<int>(STYLES.size()), true, 0x00000000);
    for (size_t i = 0; i < STYLES.size(); ++i) {
        paintFrame(bitmap, HEIGHT * static_cast<int>(i), STYLES[i]);
    }
    flixel::FlxGraphic* graphic = FlxG::bitmap.add(std::move(bitmap), false, GRAPHIC_KEY);
    // Keeps the image in the cache when a change of screen clears it; later buttons find it by its
    // key.
    graphic->persist = true;
    return graphic;
}

// The two outline rectangles overlap in a cross, which leaves the four corner pixels transparent.
// The order matters: the face covers the outline's inside, and the shadow, painted last, wins the
// two corners it shares with the light edge.
void Button::paintFrame(flixel::BitmapData& bitmap, int top, const Style& style) {
    bitmap.fillRect(1, top, 78, 20, style.outline);
    bitmap.fillRect(0, top + 1, 80, 18, style.outline);
    bitmap.fillRect(1, top + 1, 78, 18, style.face);
    bitmap.fillRect(1, top + 1, 78, 1, style.light);
    bitmap.fillRect(1, top + 1, 1, 18, style.light);
    bitmap.fillRect(1, top + 18, 78, 1, style.shadow);
    bitmap.fillRect(78, top + 1, 1, 18, style.shadow);
}

}  // namespace velmoor
