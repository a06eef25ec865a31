#include "game/screens/Attempt.h"

#include <cstdint>

#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Ghost.h"
#include "game/entities/Player.h"
#include "game/run/Controls.h"
#include "game/screens/MenuState.h"

using flixel::FlxG;
using velmoor::Controls;
using velmoor::Ghost;

void Attempt::begin(flixel::FlxState& state, velmoor::Player* player, int level) {
    player_ = player;
    level_ = level;
    // A run that keeps no records (headless without --records, a player's own map) keeps no path
    // either. One that does takes its storage now, so the updates of the first ten minutes of an
    // attempt add to it without allocating.
    keepsPath_ = level > 0 && !Records::file.empty();
    if (keepsPath_) {
        path_.reserve(PATH_RESERVED);
    }
    if (const LevelRecord* record = Records::current.level(level)) {
        best_ = record->ghost;
    }
    ghost_ = FlxG::make<Ghost>(&best_);
    state.add(ghost_);
}

bool Attempt::hold() {
    if (Controls::toggleClock()) {
        LevelClock::toggle();
    }
    if (Controls::toggleGhost()) {
        Ghost::toggle();
        ghost_->showUpdate(updates_);
    }
    if (Controls::pause()) {
        pause_.toggle();
    }
    // "Paused" on the screen: the desktop's pointer is free while nothing is aimed.
    FlxG::mouse.setPaused(pause_.paused());
    if (pause_.paused()) {
        if (Controls::menu()) {
            pause_.resume();
            FlxG::switchTo<MenuState>();
            FlxG::sound.stopMusic();
        }
        return true;
    }
    ++updates_;
    clock_.tick();
    return false;
}

void Attempt::after() {
    ghost_->showUpdate(updates_);
    if (ended_ || player_ == nullptr) {
        return;
    }
    if (keepsPath_) {
        path_.push_back({player_->x, player_->y, player_->scale.x < 0, player_->frame()});
    }
    if (player_->hasWon) {
        ended_ = true;
        clock_.stop();
        // A run that keeps no records plays as it always did.
        if (keepsPath_ && Records::current.offerWin(level_, clock_.updates,
                                                    Records::deathsThisVisit, std::move(path_))) {
            Records::keep();
        }
        Records::deathsThisVisit = 0;
    } else if (player_->dead) {
        ended_ = true;
        clock_.stop();
        ++Records::deathsThisVisit;
    }
}

void Attempt::draw() {
    clock_.draw();
    pause_.draw();
}

void Attempt::writeTrace(flixel::JsonWriter& out) const {
    out.field("clock", static_cast<int64_t>(clock_.updates));
    out.field("paused", pause_.paused());
    out.key("ghost").beginObject();
    ghost_->writeTrace(out);
    out.endObject();
}
