/*
 * Turns a count of updates into a time in seconds and draws it in the corner when the settings ask
 * for it. The setting is read afresh on each draw, so a toggle shows at once, and hiding the clock
 * does not stop its count.
 */
#include "game/screens/LevelClock.h"

#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/screens/PixelText.h"

using flixel::FlxG;

namespace {
// Clear of the screen's edge by this much.
constexpr double MARGIN = 4;
constexpr long long UPDATES_PER_SECOND = 60;
}  // namespace

std::string LevelClock::format(long long updates) {
    const long long seconds = updates / UPDATES_PER_SECOND;
    // Whole-number division cuts off and does not round: 305 updates are 5 seconds and 5 over, 500
    // / 60 = 8, so "5.08" with the padding zero. The largest remainder, 59, gives 98.
    const long long hundredths = (updates % UPDATES_PER_SECOND) * 100 / UPDATES_PER_SECOND;
    return std::to_string(seconds) + (hundredths < 10 ? ".0" : ".") + std::to_string(hundredths);
}

bool LevelClock::shown() {
    // Any value but "true" counts as hidden, and so does having no game.
    return FlxG::game != nullptr && FlxG::game->setting(SETTING) == "true";
}

void LevelClock::toggle() {
    if (FlxG::game != nullptr) {
        FlxG::game->setSetting(SETTING, shown() ? "false" : "true");
    }
}

void LevelClock::draw() {
    if (!shown()) {
        return;
    }
    if (text_ == nullptr) {
        text_ = velmoor::PixelText::create("");
        text_->scrollFactor.set(0, 0);
    }
    const std::string now = format(updates);
    if (text_->text != now) {
        text_->text = now;
        // The width must match the new text before it is used to align the right edge.
        text_->updateHitbox();
    }
    text_->x = std::floor(FlxG::width - MARGIN - text_->width);
    text_->y = MARGIN;
    velmoor::PixelText::drawWithRim(*text_);
}
